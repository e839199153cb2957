/*
 * Starts a private X server and a program under test as child processes, then plays user, window
 * manager and observer through ordinary Xlib calls. Processes are tracked by pid and pipe, with
 * deadlines turned into poll timeouts, and destructors reap what was started. On the X side a test
 * finds the program's window by title, sends it synthetic events or changes its geometry, and
 * reads back pixels, properties or damage reports. The request helpers end with XSync, so the
 * server has handled the request on return, but the program may not have reacted yet and callers
 * must wait or poll. Event-reading helpers share their connection's single queue.
 */
#include "tests/window/x_harness.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#ifdef WINDOW_HARNESS_DAMAGE
#include <X11/extensions/Xdamage.h>
#endif
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace window_harness {

namespace {

// Milliseconds left, in the form poll takes. A passed deadline must give 0 and not a negative
// number, which poll would take as "wait for ever".
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Folds both ways of ending into one number, as shells do: exit(2) gives 2, death by SIGKILL (9)
// gives 137.
int DecodeStatus(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

// The null-terminated array that exec expects. The pointers lead into `strings` itself, so the
// vector must stay alive and unchanged until the exec.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH stands for the current directory.
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Returns a server that already accepts connections, or null with *error set. The caller owns it,
// and destroying it stops the server.
std::unique_ptr<Xvfb> Xvfb::Start(std::string* error) {
  const std::string exe = FindXvfb();
  if (exe.empty()) {
    *error = "Xvfb is not installed";
    return nullptr;
  }
  // -displayfd: the server takes the first free display number and writes it to the pipe
  // once it accepts connections, so there is neither a race for numbers nor a guessed delay.
  int ready[2];
  // Close-on-exec on both ends keeps the pipe out of other programs started meanwhile; a stray
  // copy of the write end would hide the server's end from the read below.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  std::vector<std::string> args{exe, "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  // Built before the fork, so the child has nothing to allocate and makes just system calls until
  // the exec.
  auto argv = PointersTo(args);
  const pid_t pid = fork();
  if (pid == 0) {
    fcntl(ready[1], F_SETFD, 0);  // the one descriptor the server inherits
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execv(exe.c_str(), argv.data());
    // _exit, since the child is a copy of the test process and must not run its exit handlers or
    // flush its buffers.
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early shows up as end of file instead of a
  // wait for the whole deadline.
  close(ready[1]);
  // Owned from here on, so the early return below also stops the process. If the fork failed, pid_
  // is -1 and the destructor leaves it alone.
  std::unique_ptr<Xvfb> server(new Xvfb);
  server->pid_ = pid;
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  pollfd fd{ready[0], POLLIN, 0};
  // The number may come in pieces; just the newline shows that it is whole. "1" alone could still
  // become "12".
  while (number.find('\n') == std::string::npos && poll(&fd, 1, RemainingMs(deadline)) > 0) {
    char buffer[32];
    const ssize_t n = read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    *error = "Xvfb did not start";
    return nullptr;  // the destructor stops what may have started
  }
  // Drops the newline: "5\n" becomes display ":5".
  number.pop_back();
  server->display_name_ = ":" + number;
  return server;
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  // Also right when a test has killed the server already: until waitpid reaps it the pid stays
  // reserved, so the signal cannot reach another process.
  kill(pid_, SIGTERM);
  int wstatus;
  waitpid(pid_, &wstatus, 0);
}

// Starts `exe` with standard output on a pipe for ReadLine and standard error in a file. The
// environment is the test's own with `environment` laid over it.
Child::Child(const std::filesystem::path& exe, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& environment,
             const std::filesystem::path& stderr_file) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : environment) {
    // An empty value removes the variable: {"WAYLAND_DISPLAY", ""} makes the program see it as
    // unset, not as set to nothing.
    if (value.empty()) merged.erase(name);
    else merged[name] = value;
  }
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : merged) env_strings.push_back(name + "=" + value);
  std::vector<std::string> arg_strings{exe.string()};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  auto argv = PointersTo(arg_strings);
  auto envp = PointersTo(env_strings);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    const int err = open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(devnull, STDIN_FILENO);
    // The copies dup2 makes do not inherit close-on-exec, so standard output survives the exec
    // while the pipe's original descriptors close.
    dup2(out[1], STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // Needed for ReadLine to see end of file once the program is gone.
  close(out[1]);
  pid_ = pid;
  out_fd_ = out[0];
}

Child::~Child() {
  // Once Wait has reaped the child its pid may belong to another process, so a known status means
  // no signal.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int wstatus;
    waitpid(pid_, &wstatus, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
}

// Returns the next whole line without its newline, or nothing at the deadline or end of output.
// output_ keeps all text read so far and line_start_ marks the first character not yet returned,
// so lines that arrived together come out one per call. A last line without a newline is never
// returned, but stays in output_.
std::optional<std::string> Child::ReadLine(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto end = output_.find('\n', line_start_);
    if (end != std::string::npos) {
      std::string line = output_.substr(line_start_, end - line_start_);
      line_start_ = end + 1;
      return line;
    }
    if (out_fd_ < 0) return std::nullopt;
    pollfd fd{out_fd_, POLLIN, 0};
    if (poll(&fd, 1, RemainingMs(deadline)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = read(out_fd_, buffer, sizeof buffer);
    // End of file or an error: out_fd_ becomes -1, and this and later calls return nothing once
    // the buffered lines are used up.
    if (n <= 0) {
      close(out_fd_);
      out_fd_ = -1;
    } else {
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
}

// Returns the exit status, or nothing if the child is still running at the deadline. A zero
// timeout looks exactly once, which tests use to ask "has it ended?".
std::optional<int> Child::Wait(milliseconds timeout) {
  // A child can be reaped once, so the status is kept for later calls and for the destructor.
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int wstatus = 0;
    rusage usage{};
    // wait4 rather than waitpid because it also hands over the CPU time used, which is gone after
    // the reaping. With WNOHANG it returns 0 while the child runs.
    const pid_t done = wait4(pid_, &wstatus, WNOHANG, &usage);
    if (done == pid_) {
      status_ = DecodeStatus(wstatus);
      cpu_seconds_ = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                     usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
      return status_;
    }
    if (done < 0 || Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

namespace {

// The run time of every thread alive now, from the scheduler's own count in nanoseconds.
std::optional<double> ThreadsRunSeconds(pid_t pid) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  bool any = false;
  // With `error` passed, a process that is already gone gives an empty listing instead of an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    long long run_ns = 0;
    // A thread may end between the listing and the read; it is skipped.
    if (!(in >> run_ns)) continue;
    total += static_cast<double>(run_ns) / 1e9;
    any = true;
  }
  // Distinguishes "no count to be had" from a true zero, so that the caller can fall back on
  // another source.
  if (!any) return std::nullopt;
  return total;
}

}  // namespace

// Prefers the scheduler's nanoseconds; the fallback, the stat file, counts in clock ticks. At 100
// ticks a second, 250 ticks are 2.5 seconds.
double ProcessCpuSeconds(pid_t pid) {
  if (const auto seconds = ThreadsRunSeconds(pid)) return *seconds;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  const auto close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return 0;
  // Skips the parenthesis and the space after it, so the first word read is field 3; fields 14 and
  // 15 are user and system time.
  std::stringstream fields(stat.substr(close_paren + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

// Xlib's default handler ends the process; a failed request (a window gone, a read of a
// window partly off screen) is a test failure to report instead.
int RememberError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XConnection::XConnection(const std::string& display_name)
    : display_(XOpenDisplay(display_name.c_str())) {
  // The handler belongs to the whole process, not to this connection. It covers failed requests; a
  // lost connection goes to Xlib's separate I/O error handler.
  XSetErrorHandler(RememberError);
}

XConnection::~XConnection() {
  if (display_) XCloseDisplay(display_);
}

namespace {

// Tries the UTF-8 title of the desktop conventions first, then the older WM_NAME. Their types
// differ, hence AnyPropertyType.
std::string TitleOf(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  for (const Atom property : {net_wm_name, Atom{XA_WM_NAME}}) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      std::string title(reinterpret_cast<char*>(data), count);
      XFree(data);
      // `count` is in items of `format` bits, so it is a length in bytes for format 8 alone.
      if (format == 8 && !title.empty()) return title;
    }
  }
  return {};
}

}  // namespace

// Looks at direct children of the root, which is where a program's window stays when no window
// manager puts a frame around it. Looks at least once, whatever the timeout.
std::optional<Window> FindWindow(Display* display, const std::string& title, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  do {
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window may vanish after the tree was read; the call then returns 0 and the window is
        // passed over. Unmapped ones are passed over too, so a window found can be drawn in and
        // captured.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && TitleOf(display, children[i]) == title) {
          found = children[i];
        }
      }
      if (children) XFree(children);
    }
    // Returned here and not from inside the loop, so that the list of children is freed first.
    if (found) return found;
    std::this_thread::sleep_for(milliseconds(20));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

WindowSize SizeOf(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  return {attributes.width, attributes.height};
}

// Returns an image without pixels if the window is gone or cannot be read, for instance when
// partly off screen. Callers that compare in a loop see a wrong size and try again.
RgbImage Screenshot(Display* display, Window window) {
  const WindowSize size = SizeOf(display, window);
  RgbImage image;
  if (size.width <= 0 || size.height <= 0) return image;
  XImage* x = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                        static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  image.width = size.width;
  image.height = size.height;
  image.pixels.resize(static_cast<std::size_t>(size.width) * size.height);
  // Shift each channel's mask down to 8 bits, whatever the visual's layout.
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0u;
    while ((mask & 1) == 0) {
      mask >>= 1;
      pixel >>= 1;
    }
    // Stretches the channel to 0..255: with a 6-bit mask, 63 gives 255 and 32 gives 32 * 255 / 63
    // = 129. An 8-bit channel is unchanged.
    return static_cast<unsigned>((pixel & mask) * 255 / mask);
  };
  for (int y = 0; y < size.height; ++y) {
    for (int x_pos = 0; x_pos < size.width; ++x_pos) {
      const unsigned long p = XGetPixel(x, x_pos, y);
      image.pixels[static_cast<std::size_t>(y) * size.width + x_pos] =
          channel(p, x->red_mask) << 16 | channel(p, x->green_mask) << 8 | channel(p, x->blue_mask);
    }
  }
  XDestroyImage(x);
  return image;
}

namespace {

// Sends one key event of `type` (KeyPress or KeyRelease) to the window.
void SendKeyEvent(Display* display, Window window, KeySym sym, int type, unsigned held, Time time) {
  XEvent event{};
  XKeyEvent& key = event.xkey;
  key.type = type;
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.subwindow = None;
  key.time = time;
  key.same_screen = True;
  // X reports the modifiers as they were just before the event.
  key.state = held;
  // A keycode names a key, not a character: where a and A share a key, it is the Shift bit in
  // `state` that tells them apart.
  key.keycode = XKeysymToKeycode(display, sym);
  XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

}  // namespace

// Types a key as a person would: modifiers down, key down and up, modifiers up in reverse order.
// For Shift+Control the states sent are 0, Shift, both, both, both, Shift.
void SendKey(Display* display, Window window, KeySym keysym, unsigned state) {
  const auto send = [&](KeySym sym, int type, unsigned held) {
    SendKeyEvent(display, window, sym, type, held, CurrentTime);
  };
  struct Modifier {
    unsigned bit;
    KeySym key;
  };
  const Modifier modifiers[] = {{ShiftMask, XK_Shift_L}, {ControlMask, XK_Control_L}, {Mod1Mask, XK_Alt_L}};
  unsigned held = 0;
  for (const Modifier& m : modifiers) {
    if (!(state & m.bit)) continue;
    send(m.key, KeyPress, held);
    held |= m.bit;
  }
  send(keysym, KeyPress, held);
  send(keysym, KeyRelease, held);
  for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) {
    if (!(state & m->bit)) continue;
    held &= ~m->bit;
    // The released modifier still counts as held in its own release event, so its bit is put back
    // for this one.
    send(m->key, KeyRelease, held | m->bit);
  }
  XSync(display, False);
}

void SendPointer(Display* display, Window window, Pointer what, int x, int y) {
  XEvent event{};
  const bool button = what == Pointer::kPress || what == Pointer::kRelease;
  if (button) {
    XButtonEvent& b = event.xbutton;
    b.type = what == Pointer::kPress ? ButtonPress : ButtonRelease;
    b.display = display;
    b.window = window;
    b.root = DefaultRootWindow(display);
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    // As with keys, the state is that before the event: no button at the press, button 1 at its
    // release.
    b.state = what == Pointer::kRelease ? Button1Mask : 0;
    b.button = Button1;
    b.same_screen = True;
    XSendEvent(display, window, True, what == Pointer::kPress ? ButtonPressMask : ButtonReleaseMask, &event);
  } else {
    XMotionEvent& m = event.xmotion;
    m.type = MotionNotify;
    m.display = display;
    m.window = window;
    m.root = DefaultRootWindow(display);
    m.time = CurrentTime;
    m.x = x;
    m.y = y;
    m.state = what == Pointer::kDrag ? Button1Mask : 0;
    m.same_screen = True;
    XSendEvent(display, window, True, PointerMotionMask | ButtonMotionMask, &event);
  }
  XSync(display, False);
}

void SendClick(Display* display, Window window, int x, int y) {
  SendPointer(display, window, Pointer::kPress, x, y);
  SendPointer(display, window, Pointer::kRelease, x, y);
}

void SendQuickKeys(Display* display, Window window, const std::vector<KeySym>& keysyms) {
  // Times from an arbitrary base that only grows: the receiver compares them.
  static Time time = 1'000'000;
  // Each event is one millisecond after the last, and the static base carries on over calls. From
  // a fresh start two keys get 1000001 to 1000004, far closer together than real typing.
  for (const KeySym sym : keysyms)
    for (const int type : {KeyPress, KeyRelease}) SendKeyEvent(display, window, sym, type, 0, ++time);
  XSync(display, False);
}

// Reads the state from the window itself, where a program puts it before the window is mapped.
// Once mapped, the program asks by a message to the root window instead, so a test may have to
// check both.
bool HasFullscreenState(Display* display, Window window) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success && data != nullptr) {
    // Xlib hands over 32-bit items as an array of longs, whatever the size of a long, so reading
    // them as Atom is right on 64-bit systems too.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    found = std::find(atoms, atoms + count, fullscreen) != atoms + count;
    XFree(data);
  }
  return found;
}

// Must come before the request that is to be seen, and on the same connection
// NextFullscreenRequest reads from: events are not kept for those who ask later.
void WatchRootMessages(Display* display) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
}

// Returns the action asked for: 0 to leave full screen, 1 to enter, 2 to toggle. Other events
// found on the way are dropped; later requests stay queued for the next call.
std::optional<long> NextFullscreenRequest(Display* display, Window window, milliseconds timeout) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const long fullscreen = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  const auto deadline = Clock::now() + timeout;
  do {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const XClientMessageEvent& m = event.xclient;
      // One message may change two states at once, so the full-screen atom can be in either slot.
      // The type is tested first, since the other fields mean something just for a ClientMessage.
      if (event.type == ClientMessage && m.window == window && m.message_type == state &&
          (m.data.l[1] == fullscreen || m.data.l[2] == fullscreen)) {
        return m.data.l[0];
      }
    }
    std::this_thread::sleep_for(milliseconds(10));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

void Resize(Display* display, Window window, int width, int height) {
  // Into the screen's corner: only a window wholly on screen can be read back.
  XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
}

void Move(Display* display, Window window, int x, int y) {
  XMoveWindow(display, window, x, y);
  XSync(display, False);
}

WindowPosition PositionOf(Display* display, Window window) {
  int x = 0, y = 0;
  Window child;
  // Translates the window's own corner to root coordinates, which holds even if its parent is not
  // the root.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y};
}

void SetFrameExtents(Display* display, Window window, long left, long right, long top, long bottom) {
  // Format 32 data must be passed as longs, even where a long has 64 bits.
  const long extents[4] = {left, right, top, bottom};
  XChangeProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
  XSync(display, False);
}

void KillClientOf(Display* display, Window window) {
  // Cuts the connection of the client that made the window, so the program loses its display, not
  // merely this window.
  XKillClient(display, window);
  XSync(display, False);
}

void DestroyWindowOf(Display* display, Window window) {
  // The program's connection lives on, unlike after KillClientOf; it just finds its window gone.
  XDestroyWindow(display, window);
  XSync(display, False);
}

void SendDeleteWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers to the client that created the window. This is a
  // request: the program itself decides to close.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

#ifdef WINDOW_HARNESS_DAMAGE

DrawWatch::DrawWatch(Display* display, Window window) : display_(display) {
  int error_base = 0;
  if (!XDamageQueryExtension(display, &event_base_, &error_base)) return;
  // NonEmpty reports once, when the damaged region stops being empty; further drawing is silent
  // until TakeDrawn empties it.
  damage_ = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
}

DrawWatch::~DrawWatch() {
  if (damage_ != 0) XDamageDestroy(display_, damage_);
  XSync(display_, False);
}

// Whether anything was drawn since the last call, or since the watch began. Call it once to
// discard earlier drawing before a period to be measured.
bool DrawWatch::TakeDrawn() {
  if (damage_ == 0) return false;
  // Emptied first: every drawing before this point has sent its report by now, and any
  // drawing after it sends a new one.
  XDamageSubtract(display_, damage_, None, None);
  // The round trip brings the reports sent so far into the local queue, so the loop below need not
  // wait for them.
  XSync(display_, False);
  bool drawn = false;
  // Empties the connection's whole queue, so root messages waiting on the same connection are lost
  // as well.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == event_base_ + XDamageNotify) drawn = true;
  }
  return drawn;
}

#else  // built without the DAMAGE library: nothing can be seen

DrawWatch::DrawWatch(Display* display, Window) : display_(display) {}
DrawWatch::~DrawWatch() = default;
bool DrawWatch::TakeDrawn() { return false; }

#endif

}  // namespace window_harness
