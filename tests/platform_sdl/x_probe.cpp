/*
 * Starts or joins a private Xvfb server for the test program and gives tests a second X client
 * that inspects and drives windows from outside. StartXvfb runs its work once per process: it
 * either adopts a display named in the environment by a parent test process, or forks Xvfb and
 * reads the display number it reports through a pipe, then exports DISPLAY so SDL and
 * XProbe::Connect reach that server. Each XProbe owns its own Xlib connection, and up to eight are
 * registered in a shared table so one process-wide error handler can ignore errors from probe
 * requests while passing other connections' errors to the handler that was installed before. The
 * calls that send input or create windows end with XSync, so the server has handled them before a
 * test looks.
 */
#include "x_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ksx::test {
namespace {

// Holds the display name a parent test process already started; child test processes inherit it
// through the environment and join that server instead of launching their own.
constexpr const char* kJoinVariable = "KSX_TEST_XVFB_DISPLAY";

// Pid of the Xvfb this process forked, 0 when there is none or it has already been reaped.
pid_t gXvfb = 0;

// Registered with atexit; it resets gXvfb to 0, so a second call after an explicit one does
// nothing.
void StopXvfb() {
  if (gXvfb > 0) {
    kill(gXvfb, SIGTERM);
    int status = 0;
    waitpid(gXvfb, &status, 0);
    gXvfb = 0;
  }
}

// DISPLAY and the join variable are both set so SDL, Xlib and forked children all reach the same
// server; forcing SDL's x11 driver and removing WAYLAND_DISPLAY keeps SDL off any Wayland session
// of the surrounding desktop.
void UseDisplay(const std::string& name) {
  setenv("DISPLAY", name.c_str(), 1);
  setenv(kJoinVariable, name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
}

bool Launch(std::string* reason) {
  int ends[2];
  if (pipe(ends) != 0) {
    *reason = "no pipe for Xvfb";
    return false;
  }
  // Only the read end is close-on-exec: Xvfb keeps the write end, named by -displayfd, and it is
  // its only writer once the parent closes its copy, so a dead server gives EOF instead of a hang.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  std::string log = "/tmp/ksx-xvfb-" + std::to_string(getpid()) + ".log";
  std::string fd = std::to_string(ends[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                        "-nolisten", "tcp", "-noreset", nullptr};
  // Taken before fork so the child can tell whether its parent has already died before the death
  // signal was armed.
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // The server goes with the test program, even when a test crashes it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // PR_SET_PDEATHSIG fires only on a parent death after the call; if the parent is already gone,
    // the child is reparented and quits here.
    if (getppid() != parent) _exit(1);
    int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp("Xvfb", const_cast<char**>(argv));
    // Exit status 127 means exec failed, which the parent below reports as Xvfb not being
    // installed.
    _exit(127);
  }
  // Closed in both outcomes, including a failed fork.
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    *reason = std::string("Xvfb cannot be run: ") + strerror(errno);
    return false;
  }
  gXvfb = pid;
  // Launch runs at most once per process, because StartXvfb guards it with its tried flag, so this
  // handler is registered once.
  std::atexit(StopXvfb);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  pollfd p{ends[0], POLLIN, 0};
  // Each byte gets up to 15 s; the loop ends on a newline, on EOF (read returns 0), or on a
  // timeout, so ":" plus the digits read so far form the display, e.g. "1\n" gives ":1".
  while (poll(&p, 1, 15000) == 1) {
    char c;
    if (read(ends[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ends[0]);
  if (number.empty()) {
    int status = 0;
    pid_t ended = 0;
    // Waits up to 20 × 10 ms = 200 ms for the child to exit so that a failed exec can be told
    // apart from a slow or broken server.
    for (int i = 0; i < 20 && ended == 0; ++i) {
      ended = waitpid(pid, &status, WNOHANG);
      if (ended == 0) usleep(10000);
    }
    // A reaped pid is cleared so StopXvfb does not signal a pid the system may already have
    // reused.
    if (ended == pid) gXvfb = 0;
    if (ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      *reason = "Xvfb is not installed";
      return false;
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    *reason = "Xvfb did not start within 15 s: " + text.str();
    // Kills a server that is still running but never reported a display.
    StopXvfb();
    return false;
  }
  // On success the log file is only unlinked; Xvfb keeps writing to its already open descriptor.
  unlink(log.c_str());
  UseDisplay(":" + number);
  return true;
}

::Display* D(void* d) { return static_cast<::Display*>(d); }

// Errors of the probe's own requests (a window gone, a pixel outside) fail the test
// that asked instead of ending the program; SDL's keep their handler.
constexpr int kProbes = 8;
// Slots are claimed and released with compare-and-swap; a null slot is free.
std::atomic<::Display*> gProbeDisplays[kProbes];
XErrorHandler gPreviousHandler = nullptr;

// Returning 0 ignores the error; a display not in the table goes to the previous handler, or is
// ignored too when there was none.
int OnXError(::Display* display, XErrorEvent* error) {
  for (auto& probe : gProbeDisplays) {
    if (probe.load() == display) return 0;
  }
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

// With only_if_exists False the atom is created when the server does not know it yet, so the
// result is never None.
Atom A(void* d, const char* name) { return XInternAtom(D(d), name, False); }

}  // namespace

// The first call decides the outcome for the whole process; later calls return the cached result
// and failure text, and reason may be null.
bool StartXvfb(std::string* reason) {
  static bool started = false;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (const char* joined = std::getenv(kJoinVariable)) {
      UseDisplay(joined);
      started = true;
    } else {
      started = Launch(&failure);
    }
  }
  if (!started && reason) *reason = failure;
  return started;
}

// XOpenDisplay(nullptr) reads DISPLAY, so StartXvfb must run first; nullptr is returned when no
// server answers.
std::unique_ptr<XProbe> XProbe::Connect() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  static std::once_flag once;
  // XSetErrorHandler is process-wide, so it is installed once, and gPreviousHandler is whatever
  // was in place at the first Connect.
  std::call_once(once, [] { gPreviousHandler = XSetErrorHandler(OnXError); });
  // When all kProbes slots are taken this connection stays unregistered, and its errors reach the
  // previous handler.
  for (auto& probe : gProbeDisplays) {
    ::Display* empty = nullptr;
    if (probe.compare_exchange_strong(empty, d)) break;
  }
  return std::unique_ptr<XProbe>(new XProbe(d));
}

XProbe::~XProbe() {
  // The slot is freed before the connection closes so a later Connect can reuse it.
  for (auto& probe : gProbeDisplays) {
    ::Display* mine = D(display_);
    if (probe.compare_exchange_strong(mine, nullptr)) break;
  }
  XCloseDisplay(D(display_));
}

void SyncSdl(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL_VERSION must fill info.version before the query; XSync on SDL's own connection flushes its
  // requests and waits for the server's replies. Nothing happens when the window is not on X11.
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) XSync(info.info.x11.display, False);
}

void XProbe::sync() { XSync(D(display_), False); }

uint32_t XProbe::pixel(uint64_t window, int32_t x, int32_t y) {
  // A 1×1 image read at (x, y); the request fails for a point outside the window, and the error
  // handler absorbs that for registered probes.
  XImage* image = XGetImage(D(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
  // 0xFFFFFFFF cannot be confused with a colour, since every returned colour is masked to 24 bits.
  if (!image) return 0xFFFFFFFF;
  uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return value;
}

XRect XProbe::geometry(uint64_t window) {
  // Zero-initialised so a failed query yields a zero size rather than garbage.
  XWindowAttributes a{};
  XGetWindowAttributes(D(display_), window, &a);
  int x = 0, y = 0;
  ::Window child;
  // Translating the window's (0, 0) into root coordinates gives its absolute position, whatever
  // parent windows it has.
  XTranslateCoordinates(D(display_), window, DefaultRootWindow(D(display_)), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

bool XProbe::mapped(uint64_t window) {
  XWindowAttributes a{};
  XGetWindowAttributes(D(display_), window, &a);
  // IsViewable needs the window and every ancestor mapped; a failed query leaves map_state 0,
  // which reads as not mapped.
  return a.map_state == IsViewable;
}

std::string XProbe::title(uint64_t window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string result;
  // Reads at most 1024 32-bit units (4096 bytes) of the property, asking for UTF8_STRING; with
  // 8-bit data, count is the byte count.
  if (XGetWindowProperty(D(display_), window, A(display_, "_NET_WM_NAME"), 0, 1024, False,
                         A(display_, "UTF8_STRING"), &type, &format, &count, &after, &data) == Success &&
      data) {
    result.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return result;
}

std::vector<XRect> XProbe::boundingShape(uint64_t window) {
  int count = 0, ordering = 0;
  // count stays 0 when the request gives nothing, so the loop is skipped and an empty list is
  // returned.
  XRectangle* rects = XShapeGetRectangles(D(display_), window, ShapeBounding, &count, &ordering);
  std::vector<XRect> out;
  for (int i = 0; i < count; ++i) out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  if (rects) XFree(rects);
  return out;
}

std::optional<MotifHints> XProbe::motifHints(uint64_t window) {
  Atom atom = A(display_, "_MOTIF_WM_HINTS");
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<MotifHints> hints;
  // Reads up to five items; with format 32 Xlib returns them as longs, and at least three are
  // needed because item 0 is skipped and items 1 and 2 hold functions and decorations.
  if (XGetWindowProperty(D(display_), window, atom, 0, 5, False, atom, &type, &format, &count, &after,
                         &data) == Success &&
      data && count >= 3) {
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
    hints = MotifHints{longs[1], longs[2]};
  }
  if (data) XFree(data);
  return hints;
}

std::vector<std::string> XProbe::netWmState(uint64_t window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  // Up to 64 atoms; each name is fetched from the server separately and freed after copying.
  if (XGetWindowProperty(D(display_), window, A(display_, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(D(display_), atoms[i]);
      names.emplace_back(name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

std::vector<uint64_t> XProbe::stacking() {
  ::Window root, parent, *children = nullptr;
  unsigned int count = 0;
  std::vector<uint64_t> out;
  // XQueryTree lists the root's children bottom first, mapped or not, including this probe's own
  // windows.
  if (XQueryTree(D(display_), DefaultRootWindow(D(display_)), &root, &parent, &children, &count)) {
    out.assign(children, children + count);
  }
  if (children) XFree(children);
  return out;
}

uint64_t XProbe::createWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
  ::Window win = XCreateSimpleWindow(D(display_), DefaultRootWindow(D(display_)), x, y, w, h, 0, 0, 0);
  XMapWindow(D(display_), win);
  // The sync makes the window exist and be mapped on the server before the caller compares
  // stacking.
  XSync(D(display_), False);
  return win;
}

bool XProbe::keyboardGrabbedElsewhere() {
  ::Window root = DefaultRootWindow(D(display_));
  // A grab that succeeds is released at once; only AlreadyGrabbed counts as held elsewhere, so
  // other failures such as GrabNotViewable give false.
  int result = XGrabKeyboard(D(display_), root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(D(display_), CurrentTime);
  XSync(D(display_), False);
  return result == AlreadyGrabbed;
}

uint64_t XProbe::inputFocus() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(D(display_), &focus, &revert);
  // PointerRoot is folded into 0, like None, so callers see 0 for no focused window.
  return focus == PointerRoot ? 0 : focus;
}

bool XProbe::overrideRedirect(uint64_t window) {
  XWindowAttributes a{};
  XGetWindowAttributes(D(display_), window, &a);
  return a.override_redirect;
}

// Depth-first search from the root itself with an explicit stack; children are pushed bottom
// first, so the topmost child is examined first. Each window is matched by _NET_WM_NAME, then by
// WM_NAME.
uint64_t XProbe::findWindow(const std::string& utf8Title) {
  std::vector<::Window> todo{DefaultRootWindow(D(display_))};
  while (!todo.empty()) {
    ::Window w = todo.back();
    todo.pop_back();
    if (title(w) == utf8Title) return w;
    char* name = nullptr;
    if (XFetchName(D(display_), w, &name) && name) {
      bool same = utf8Title == name;
      XFree(name);
      if (same) return w;
    }
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(D(display_), w, &root, &parent, &children, &count)) todo.insert(todo.end(), children, children + count);
    if (children) XFree(children);
  }
  return 0;
}

std::optional<XProbe::ShownCursor> XProbe::cursor() {
  // Only the size and hot spot are kept; the pixel data goes with XFree.
  XFixesCursorImage* image = XFixesGetCursorImage(D(display_));
  if (!image) return std::nullopt;
  const ShownCursor shape{image->width, image->height, image->xhot, image->yhot};
  XFree(image);
  return shape;
}

void XProbe::warpPointer(uint64_t window, int32_t x, int32_t y) {
  // A source window of 0 (None) moves the pointer unconditionally to (x, y) relative to the
  // destination window.
  XWarpPointer(D(display_), 0, window, 0, 0, 0, 0, x, y);
  XSync(D(display_), False);
}

void XProbe::sendButton(uint64_t window, int32_t x, int32_t y, int button, bool press) {
  XEvent e{};
  e.xbutton.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.display = D(display_);
  e.xbutton.window = window;
  e.xbutton.root = DefaultRootWindow(D(display_));
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.button = unsigned(button);
  e.xbutton.same_screen = True;
  // On release the state carries the released button's own mask: Button1Mask is 1 << 8, so button
  // 3 gives 1 << 10, which is Button3Mask. On press no buttons are marked held.
  e.xbutton.state = press ? 0 : (Button1Mask << (button - 1));
  XSendEvent(D(display_), window, True, press ? ButtonPressMask : ButtonReleaseMask, &e);
  XSync(D(display_), False);
}

void XProbe::sendKey(uint64_t window, const std::string& keysym, bool shift) {
  // An unknown keysym name yields keycode 0, and the events are still sent.
  KeyCode code = XKeysymToKeycode(D(display_), XStringToKeysym(keysym.c_str()));
  for (bool press : {true, false}) {
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = D(display_);
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(D(display_));
    e.xkey.keycode = code;
    // Shift exists only as a modifier bit in the state; no Shift key press is sent.
    e.xkey.state = shift ? ShiftMask : 0;
    e.xkey.same_screen = True;
    XSendEvent(D(display_), window, True, press ? KeyPressMask : KeyReleaseMask, &e);
  }
  XSync(D(display_), False);
}

void XProbe::sendClose(uint64_t window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = A(display_, "WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(A(display_, "WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, which is how a
  // window manager delivers WM_DELETE_WINDOW.
  XSendEvent(D(display_), window, False, NoEventMask, &e);
  XSync(D(display_), False);
}

}  // namespace ksx::test
