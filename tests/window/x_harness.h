// What the window test and the window benchmark need to watch a program in a real
// window: a private X server (Xvfb), the program as a child process that can be read
// from while it runs, and the window itself through Xlib (found by title, screenshot,
// keys, the window manager's close request).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib stays out of this header: its macros (None, Bool, Status ...) clash with other code.
struct _XDisplay;

namespace window_harness {

using Display = ::_XDisplay;
using Window = unsigned long;  // an X resource id
using KeySym = unsigned long;

// Modifier bits of a key event.
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kControl = 1u << 2;
inline constexpr unsigned kAlt = 1u << 3;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The path of Xvfb on PATH, or empty when it is not installed.
std::string FindXvfb();

// A private X server with one 1280 x 1024 x 24 screen, on a display number the server
// itself picks as free. Stopped when the object goes.
class Xvfb {
 public:
  static std::unique_ptr<Xvfb> Start(std::string* error);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display_name() const { return display_name_; }
  pid_t pid() const { return pid_; }

 private:
  Xvfb() = default;
  pid_t pid_ = -1;
  std::string display_name_;
};

// A program running as a child: standard output read through a pipe, standard error
// collected into a file, the environment of this process with `environment` applied
// (an empty value removes the variable). Killed when the object goes, if still running.
class Child {
 public:
  Child(const std::filesystem::path& exe, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& environment,
        const std::filesystem::path& stderr_file);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output, or nothing when none comes before the deadline.
  std::optional<std::string> ReadLine(milliseconds timeout);
  // Waits for the end; the exit status (128 + signal when killed), or nothing on timeout.
  std::optional<int> Wait(milliseconds timeout);
  // User plus system CPU time of the ended child, in seconds.
  double cpu_seconds() const { return cpu_seconds_; }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string output_;  // everything read from standard output so far
  std::size_t line_start_ = 0;
  std::optional<int> status_;
  double cpu_seconds_ = 0;
};

// CPU time of a running process so far, all its threads, in seconds (from /proc, to the
// nanosecond where the kernel keeps scheduler statistics).
double ProcessCpuSeconds(pid_t pid);

// One connection to an X server.
class XConnection {
 public:
  explicit XConnection(const std::string& display_name);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* get() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }

 private:
  Display* display_ = nullptr;
};

// The mapped top-level window with this title, waiting for it to appear.
std::optional<Window> FindWindow(Display* display, const std::string& title, milliseconds timeout);

struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize SizeOf(Display* display, Window window);

// A picture as 0xRRGGBB values, row by row; empty when the window cannot be read.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
RgbImage Screenshot(Display* display, Window window);

// Presses and releases the key of `keysym` in the window; the modifiers in `state` are
// pressed before it and released after it, as a typist would.
void SendKey(Display* display, Window window, KeySym keysym, unsigned state);
// Presses and releases each key in turn as the quickest typist would: the events go
// together, their times a millisecond apart (as xdotool's `key --delay 3` gives them),
// so that a release and the next press of one key look like the key held down.
void SendQuickKeys(Display* display, Window window, const std::vector<KeySym>& keysyms);
// The mouse at (x, y) of the window: moved there with the left button up or held, or the
// button pressed or let go there, as the window system reports it to the window.
enum class Pointer { kMove, kDrag, kPress, kRelease };
void SendPointer(Display* display, Window window, Pointer what, int x, int y);
// A press and a release of the left button at (x, y).
void SendClick(Display* display, Window window, int x, int y);
// Moves the window, as a window manager placing it would.
void Move(Display* display, Window window, int x, int y);
// Where the window's top left corner is on the screen.
struct WindowPosition {
  int x = 0;
  int y = 0;
};
WindowPosition PositionOf(Display* display, Window window);
// Says the window has a frame of these widths around it (as a window manager does through
// _NET_FRAME_EXTENTS), without drawing one.
void SetFrameExtents(Display* display, Window window, long left, long right, long top, long bottom);
// Resizes the window, as the user dragging its border would.
void Resize(Display* display, Window window, int width, int height);
// The window manager's part in full screen. A window asks for it through its
// _NET_WM_STATE property (before it is mapped) or a message to the root window (after).
bool HasFullscreenState(Display* display, Window window);
// From now on, this connection sees the messages windows send to the root window.
void WatchRootMessages(Display* display);
// The next full-screen request of `window`: 1 to enter, 0 to leave, 2 to toggle.
std::optional<long> NextFullscreenRequest(Display* display, Window window, milliseconds timeout);

// Closes the connection of the program that made the window, as xkill does.
void KillClientOf(Display* display, Window window);

// Destroys the window from another client: its owner's next request on it is refused.
void DestroyWindowOf(Display* display, Window window);

// What a window manager sends when the user closes the window.
void SendDeleteWindow(Display* display, Window window);

// Sees whether anything draws into a window (the server's DAMAGE extension): every
// presented picture, whichever way the program draws, shows up here.
class DrawWatch {
 public:
  DrawWatch(Display* display, Window window);
  ~DrawWatch();
  DrawWatch(const DrawWatch&) = delete;
  DrawWatch& operator=(const DrawWatch&) = delete;
  // False when the server has no DAMAGE extension, or the harness was built without its
  // library (libxdamage-dev).
  explicit operator bool() const { return damage_ != 0; }
  // Whether the window was drawn into since the last call (or since the watch began).
  bool TakeDrawn();

 private:
  Display* display_;
  unsigned long damage_ = 0;
  int event_base_ = 0;
};

}  // namespace window_harness
