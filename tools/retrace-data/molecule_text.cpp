/*
 * Reads the atoms of a molecule from text, either as counted XYZ frames or as PDB records, into a
 * list of points. Both parsers cut the text into lines first and store, beside each point, the
 * line it came from, counted from 1. They keep the first frame or model and warn when there are
 * more. IsChemistryXyz is the test to make before ParseChemistryXyz, which needs at least one
 * line.
 */
#include "tools/retrace-data/molecule_text.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "tools/retrace-data/decimal.h"

namespace rdata {

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Left in place, the mark would join the first word, and Count would refuse it as not all
  // digits.
  if (!lines.empty() && lines[0].starts_with("\xEF\xBB\xBF")) lines[0].erase(0, 3);  // a byte order mark
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

std::optional<double> Number(std::string_view word) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  return ParseDecimal(word);
}

// A count of atoms: digits only, not too many for a file to hold.
std::optional<std::size_t> Count(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  // Nine digits are at most 999999999, which fits even a 32-bit unsigned long, so stoul cannot
  // overflow. The digit test also refuses "-1", which stoul would wrap to a huge number.
  if (w.size() != 1 || w[0].size() > 9 || w[0].find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoul(w[0]);
}

// "C 1.0 2.0 3.0" (more columns, such as charges or forces, after them): an element's
// symbol or number, then x y z.
std::optional<Point3> Atom(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.size() < 4 || !std::isalnum(static_cast<unsigned char>(w[0][0]))) return std::nullopt;
  Point3 p{};
  for (int k = 0; k < 3; k++) {
    const auto v = Number(w[static_cast<std::size_t>(k) + 1]);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    p[k] = *v;
  }
  return p;
}

std::string LineName(std::size_t index) { return "line " + std::to_string(index + 1); }

}  // namespace

bool IsChemistryXyz(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.size() < 3 || !Count(lines[0])) return false;
  const std::vector<std::string> w = Words(lines[2]);
  // Stricter than Atom, which also takes an element's number: "6 0 0 0" is an atom there, but here
  // it could be a plain row of numbers, so a letter must come first.
  return !w.empty() && std::isalpha(static_cast<unsigned char>(w[0][0])) && Atom(lines[2]).has_value();
}

PointList ParseChemistryXyz(const std::string& text, Findings& notes) {
  const std::vector<std::string> lines = Lines(text);
  PointList list;
  const std::size_t atoms = Count(lines.at(0)).value_or(0);
  if (atoms == 0) throw DataError("line 1: the molecule counts 0 atoms, so there is no point to place");
  // Index 2 skips the count and the free text line after it. A blank line among the atoms is an
  // error, not a gap.
  for (std::size_t i = 2; i < lines.size() && list.points.size() < atoms; i++) {
    const auto atom = Atom(lines[i]);
    if (!atom) {
      throw DataError(LineName(i) + ": expected an atom (its element, then x y z) as the molecule's atom " +
                      std::to_string(list.points.size() + 1) + " of " + std::to_string(atoms));
    }
    list.points.push_back(*atom);
    list.lines.push_back(static_cast<int>(i + 1));
  }
  if (list.points.size() < atoms) {
    throw DataError("the molecule counts " + std::to_string(atoms) + " atoms, and the file ends after " +
                    std::to_string(list.points.size()));
  }
  // Another frame follows when a count comes next (a trajectory, an optimisation's steps).
  std::size_t frames = 1;
  // With 3 atoms the first frame fills indexes 0 to 4, so the next count is looked for at 5, and
  // another 3 there moves on to 10. Only the counts of later frames are read, not their atoms.
  for (std::size_t i = 2 + atoms; i < lines.size();) {
    const auto count = Count(lines[i]);
    if (!count || *count == 0) break;
    frames++;
    i += 2 + *count;
  }
  if (frames > 1) {
    notes.Warning("", "the file holds " + std::to_string(frames) + " frames of the molecule: the first is taken");
  }
  return list;
}

PointList ParsePdb(const std::string& text, Findings& notes) {
  const std::vector<std::string> lines = Lines(text);
  PointList list;
  int models = 0;
  bool first_model_done = false;
  for (std::size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    const std::string record = line.substr(0, 6);
    if (record.starts_with("MODEL")) {
      models++;
      continue;
    }
    if (record.starts_with("ENDMDL")) {
      first_model_done = true;
      continue;
    }
    if (record != "ATOM  " && record != "HETATM") continue;
    // Later atoms are skipped without leaving the loop, so that further MODEL records are still
    // counted. A file with no ENDMDL has all its atoms taken.
    if (first_model_done) continue;
    // x, y and z in columns 31-38, 39-46 and 47-54.
    Point3 p{};
    for (int k = 0; k < 3; k++) {
      // Fields are cut by column because neighbours may touch, as in "-100.123-200.456". For y, k
      // is 1 and from is 38, which gives columns 39 to 46. A line too short yields an empty field
      // and so the error below, where substr alone could throw std::out_of_range.
      const std::size_t from = 30 + 8 * static_cast<std::size_t>(k);
      const std::string field = line.size() > from ? line.substr(from, 8) : "";
      const std::vector<std::string> w = Words(field);
      const auto v = w.size() == 1 ? Number(w[0]) : std::nullopt;
      if (!v || !std::isfinite(*v)) {
        throw DataError(LineName(i) + ": the atom's " + std::string(1, "xyz"[k]) + " (columns " + std::to_string(from + 1) + " to " +
                        std::to_string(from + 8) + ") is not a number");
      }
      p[k] = *v;
    }
    list.points.push_back(p);
    list.lines.push_back(static_cast<int>(i + 1));
  }
  if (list.points.empty()) throw DataError("the PDB file holds no atoms (no ATOM or HETATM records), so there is no point to place");
  if (models > 1) notes.Warning("", "the file holds " + std::to_string(models) + " models of the molecule: the first is taken");
  return list;
}

}  // namespace rdata
