/*
 * Helpers the tests share: running a program and collecting its output, locating or copying the
 * show's programs, and reading back the logs, pictures and files they write. RunProgram returns
 * after the child has ended and its pipes are drained, so files the program itself wrote can be
 * read straight away. Most of the helpers report trouble as a GoogleTest failure and still return
 * a value, possibly empty or partial, so callers check sizes before indexing. TempDir ties a
 * folder to an object's lifetime, and paths within it must not be used after that.
 */
#include "tests/support/support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "parts/show_parts.h"

namespace test_support {

RunResult RunProgram(const std::filesystem::path& exe, const std::vector<std::string>& args,
                     const std::filesystem::path& workdir) {
  RunResult result;
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // Status 126 means the folder could not be entered and 127 that the program could not be
    // executed. _exit skips the exit handlers and buffered output the child inherited from the
    // test.
    if (chdir(workdir.c_str()) != 0) _exit(126);
    std::vector<std::string> storage{exe.string()};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its copies of the write ends. While one stays open, read never reports
  // end of file and the loop below would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Both pipes are watched together. Reading one to its end first could hang: a child that fills
  // the other pipe blocks in write and never closes the first.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe drops out while the other is still
        // read.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  return result;
}

const std::vector<std::string>& ShowDataFiles(const std::string& program) {
  // Built on the first call and kept for the life of the process, so the returned references stay
  // valid. An unknown program gets the shared empty list rather than an error.
  static const std::map<std::string, std::vector<std::string>> files = [] {
    std::map<std::string, std::vector<std::string>> by_part;
    for (const parts::Part& p : parts::kShow) by_part[std::string(p.name)].assign(p.data.begin(), p.data.end());
    return by_part;
  }();
  static const std::vector<std::string> kNone;
  const auto it = files.find(program);
  return it == files.end() ? kNone : it->second;
}

std::filesystem::path ShowPath(const std::string& name) { return std::filesystem::path(RETRACE_SHOW_DIR) / name; }

std::filesystem::path ProgramAlone(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(RETRACE_SHOW_DIR).parent_path() / "tests" / "programs-alone";
  const fs::path copy = folder / name;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Copied when the program is newer, under a name of its own and renamed, so that tests
  // running at once never see half a copy.
  if (!fs::exists(copy) || fs::last_write_time(copy, ec) < fs::last_write_time(ShowPath(name), ec)) {
    const fs::path part = folder / ("." + name + "-" + std::to_string(getpid()));
    fs::copy_file(ShowPath(name), part, fs::copy_options::overwrite_existing, ec);
    if (ec) ADD_FAILURE() << "cannot copy " << ShowPath(name) << ": " << ec.message();
    fs::rename(part, copy, ec);
  }
  // The modules it loads (video, window) beside it, as in the show folder.
  for (const auto& entry : fs::directory_iterator(RETRACE_SHOW_DIR, ec)) {
    // A module whose link is already there is left alone. The others are linked under a name
    // containing the process id and then renamed, which replaces an existing link in one step
    // where creating it directly would fail.
    if (entry.path().extension() != ".so" || fs::is_symlink(folder / entry.path().filename(), ec)) continue;
    const fs::path link = folder / ("." + entry.path().filename().string() + "-" + std::to_string(getpid()));
    fs::create_symlink(entry.path(), link, ec);
    fs::rename(link, folder / entry.path().filename(), ec);
  }
  return copy;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "retrace-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in the string itself, so pattern holds the real folder
  // name afterwards.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<FrameLogRow> ReadFrameLog(const std::filesystem::path& path) {
  std::vector<FrameLogRow> rows;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != "frame\tretrace\ttime_us\tstart\tpixels\tdac") {
    ADD_FAILURE() << path << ": missing or wrong header: " << line;
    return rows;
  }
  while (std::getline(in, line)) {
    FrameLogRow r;
    char pixels[16], dac[16];
    long long frame, retrace, time_us;
    unsigned start;
    // The width limits each checksum to eight lowercase hex digits, and the size checks below
    // refuse fewer: "1a2b" would convert but is reported as malformed.
    if (std::sscanf(line.c_str(), "%lld\t%lld\t%lld\t%u\t%8[0-9a-f]\t%8[0-9a-f]", &frame, &retrace, &time_us, &start,
                    pixels, dac) != 6 ||
        std::string(pixels).size() != 8 || std::string(dac).size() != 8) {
      ADD_FAILURE() << path << ": malformed line: " << line;
      return rows;
    }
    r.frame = frame;
    r.retrace = retrace;
    r.time_us = time_us;
    r.start = start;
    r.pixels = static_cast<std::uint32_t>(std::strtoul(pixels, nullptr, 16));
    r.dac = static_cast<std::uint32_t>(std::strtoul(dac, nullptr, 16));
    rows.push_back(r);
  }
  return rows;
}

IndexedImage ReadIndexedPng(const std::filesystem::path& path) {
  IndexedImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << path << ": " << png.message;
    return image;
  }
  if (!(png.format & PNG_FORMAT_FLAG_COLORMAP)) {
    ADD_FAILURE() << path << ": not a paletted PNG";
    png_image_free(&png);
    return image;
  }
  // Asks libpng for one palette index a pixel and an RGB palette, whatever the file's own bit
  // depth. It must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  png.format = PNG_FORMAT_RGB_COLORMAP;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (png.colormap_entries > 256 ||
      !png_image_finish_read(&png, nullptr, image.pixels.data(), 0, image.palette.data())) {
    ADD_FAILURE() << path << ": " << png.message;
  }
  return image;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  // The inner call with Z_NULL yields zlib's starting value for a checksum.
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// A file that cannot be opened reads as an empty string, with no failure reported.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Capture(const std::string& command) {
  std::string out;
  // The pointer calls pclose on leaving, which also waits for the command to end. The deleter is
  // not run for a null pointer, so a failed popen is harmless here.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

}  // namespace test_support
