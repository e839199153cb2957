#include "tools/retrace-data/obj_reader.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace rdata {

namespace {

// The file's logical lines: a backslash at the end of a line joins the next to it.
std::vector<std::pair<int, std::string>> LogicalLines(const std::string& text) {
  std::vector<std::pair<int, std::string>> lines;
  std::istringstream in(text);
  std::string physical, pending;
  int number = 0, first = 0;
  while (std::getline(in, physical)) {
    number++;
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    if (pending.empty()) first = number;
    if (!physical.empty() && physical.back() == '\\') {
      physical.pop_back();
      pending += physical + " ";
      continue;
    }
    lines.emplace_back(first, pending + physical);
    pending.clear();
  }
  if (!pending.empty()) lines.emplace_back(first, pending);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string Rest(const std::string& line, const std::string& keyword) {
  std::string rest = line.substr(0, line.find('#'));
  rest = rest.substr(rest.find(keyword) + keyword.size());
  const auto first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = rest.find_last_not_of(" \t");
  return rest.substr(first, last - first + 1);
}

[[noreturn]] void Malformed(int line, const std::string& what) {
  throw DataError("line " + std::to_string(line) + ": " + what);
}

double Number(const std::string& word, int line, const char* what) {
  double value = 0;
  const char* begin = word.data();
  if (!word.empty() && word[0] == '+') begin++;
  const auto [end, ec] = std::from_chars(begin, word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
    Malformed(line, std::string(what) + " '" + word + "' is not a number");
  }
  return value;
}

int Integer(const std::string& word, int line) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < -1000000000LL || value > 1000000000LL) {
    Malformed(line, "face corner '" + word + "' is not a vertex number");
  }
  return static_cast<int>(value);
}

}  // namespace

ObjModel ParseObj(const std::string& text, Findings& warnings) {
  ObjModel model;
  std::string material;
  std::set<std::string> skipped;
  // Positive indexes may name vertices further down; they are checked at the end.
  struct Pending {
    std::size_t face;
    std::size_t corner;
    int index;
  };
  std::vector<Pending> forward;
  for (const auto& [line, content] : LogicalLines(text)) {
    const std::vector<std::string> w = Words(content);
    if (w.empty()) continue;
    const std::string& key = w[0];
    if (key == "v") {
      if (w.size() < 4) Malformed(line, "a vertex needs x, y and z");
      model.vertices.push_back({Number(w[1], line, "x"), Number(w[2], line, "y"), Number(w[3], line, "z")});
      model.vertex_lines.push_back(line);
    } else if (key == "f") {
      if (w.size() < 4) Malformed(line, "a face needs at least three corners");
      ObjFace face;
      face.line = line;
      face.material = material;
      for (std::size_t k = 1; k < w.size(); k++) {
        const std::string position = w[k].substr(0, w[k].find('/'));
        const int index = Integer(position, line);
        const int count = static_cast<int>(model.vertices.size());
        if (index == 0) Malformed(line, "face corner '" + w[k] + "': vertex numbers start at 1");
        if (index < 0) {
          if (count + index < 0) {
            Malformed(line, "face corner '" + w[k] + "' counts back past the first vertex (" + std::to_string(count) + " so far)");
          }
          face.corners.push_back(count + index);
        } else {
          if (index > count) forward.push_back({model.faces.size(), face.corners.size(), index});
          face.corners.push_back(index - 1);
        }
      }
      model.faces.push_back(std::move(face));
    } else if (key == "usemtl") {
      material = Rest(content, "usemtl");
      if (material.empty()) Malformed(line, "usemtl needs a material name");
      model.material_lines.emplace(material, line);
    } else if (key == "mtllib") {
      for (std::size_t k = 1; k < w.size(); k++) model.material_libraries.push_back(w[k]);
    } else if (key == "vt" || key == "vn" || key == "vp" || key == "o" || key == "g" || key == "s" ||
               key == "mg" || key == "lod" || key == "usemap" || key == "maplib" || key == "shadow_obj" ||
               key == "trace_obj" || key == "bevel" || key == "c_interp" || key == "d_interp") {
      // Texture coordinates, normals, names, groups and render settings: nothing the show holds.
    } else if (skipped.insert(key).second) {
      const bool geometry = key == "l" || key == "p" || key == "curv" || key == "curv2" || key == "surf" || key == "cstype";
      warnings.Warning("line " + std::to_string(line),
                       geometry ? "'" + key + "' elements are not polygons and are left out"
                                : "unknown statement '" + key + "' skipped");
    }
  }
  for (const Pending& p : forward) {
    if (p.index > static_cast<int>(model.vertices.size())) {
      const ObjFace& face = model.faces[p.face];
      Malformed(face.line, "face corner " + std::to_string(p.corner + 1) + " names vertex " + std::to_string(p.index) +
                               ", but the file has " + std::to_string(model.vertices.size()) + " vertices");
    }
  }
  return model;
}

std::map<std::string, std::array<double, 3>> ParseMtlColours(const std::string& text) {
  std::map<std::string, std::array<double, 3>> colours;
  std::string current;
  bool have_colour = true;
  for (const auto& [line, content] : LogicalLines(text)) {
    const std::vector<std::string> w = Words(content);
    if (w.empty()) continue;
    if (w[0] == "newmtl") {
      current = Rest(content, "newmtl");
      have_colour = colours.count(current) != 0;
    } else if (w[0] == "Kd" && !have_colour && !current.empty()) {
      if (w.size() == 2 && (w[1] == "spectral" || w[1] == "xyz")) Malformed(line, "only Kd r g b colours are understood");
      if (w.size() < 2) Malformed(line, "Kd needs a colour");
      const double r = Number(w[1], line, "Kd red");
      // "Kd r" alone means grey: green and blue as red.
      const double g = w.size() > 2 ? Number(w[2], line, "Kd green") : r;
      const double b = w.size() > 3 ? Number(w[3], line, "Kd blue") : r;
      colours[current] = {r, g, b};
      have_colour = true;
    }
  }
  return colours;
}

}  // namespace rdata
