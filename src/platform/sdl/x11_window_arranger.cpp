#include "platform/sdl/x11_window_arranger.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace ksx {
namespace {

// The program's window may go away between two requests; the errors that follow are
// expected on this connection. Errors of other connections go to the handler before.
::Display* gTrapped = nullptr;
XErrorHandler gOuter = nullptr;

int OnError(::Display* display, XErrorEvent* error) {
  if (display == gTrapped) return 0;
  return gOuter ? gOuter(display, error) : 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(::Display* display) : display_(display) {
    gTrapped = display;
    gOuter = XSetErrorHandler(OnError);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(gOuter);
    gTrapped = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  ::Display* display_;
};

Atom A(::Display* d, const char* name) { return XInternAtom(d, name, False); }

// A property of 32-bit items (windows, cardinals); empty when it is absent.
std::vector<unsigned long> Items(::Display* d, ::Window w, Atom property, Atom type) {
  Atom actual;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
    items.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return items;
}

// Top-level windows, bottom of the stack first: the window manager's list of the
// windows it manages (in stacking order when it keeps one), else the root's children.
std::vector<unsigned long> TopLevels(::Display* d, ::Window root) {
  for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
    std::vector<unsigned long> managed = Items(d, root, A(d, list), XA_WINDOW);
    if (!managed.empty()) return managed;
  }
  ::Window rootOut, parent, *children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> out;
  if (XQueryTree(d, root, &rootOut, &parent, &children, &count) && children) out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

// The topmost shown window of the process that is neither a pop-up nor a hidden helper.
::Window FindWindow(::Display* d, ::Window root, pid_t pid) {
  const Atom pidAtom = A(d, "_NET_WM_PID");
  const std::vector<unsigned long> windows = TopLevels(d, root);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const std::vector<unsigned long> owner = Items(d, *it, pidAtom, XA_CARDINAL);
    if (owner.size() != 1 || pid_t(owner[0]) != pid) continue;
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, *it, &a) && !a.override_redirect && a.map_state != IsUnmapped) return *it;
  }
  return 0;
}

bool HasWindowManager(::Display* d, ::Window root) {
  return !Items(d, root, A(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW).empty();
}

// A request to the window manager about `w`. Each names a pager as its source, which
// managers honour without their focus-stealing checks.
constexpr long kFromPager = 2;

void AskManager(::Display* d, ::Window root, ::Window w, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void AddState(::Display* d, ::Window root, ::Window w, const char* first, const char* second = nullptr) {
  constexpr long kAdd = 1;
  AskManager(d, root, w, A(d, "_NET_WM_STATE"), kAdd, long(A(d, first)), second ? long(A(d, second)) : 0,
             kFromPager);
}

void Activate(::Display* d, ::Window root, ::Window w) {
  AskManager(d, root, w, A(d, "_NET_ACTIVE_WINDOW"), kFromPager, CurrentTime);
}

}  // namespace

std::unique_ptr<X11WindowArranger> X11WindowArranger::Open() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  return std::unique_ptr<X11WindowArranger>(new X11WindowArranger(d));
}

X11WindowArranger::~X11WindowArranger() { XCloseDisplay(display_); }

bool X11WindowArranger::arrange(pid_t pid, RunShow show, RunRaise raise) {
  ::Display* d = display_;
  ErrorTrap trap(d);
  const ::Window root = DefaultRootWindow(d);
  const ::Window w = FindWindow(d, root, pid);
  if (!w) return false;
  const int screen = DefaultScreen(d);
  const bool managed = HasWindowManager(d, root);
  switch (show) {
    case RunShow::Normal: break;
    case RunShow::Hidden: XWithdrawWindow(d, w, screen); break;
    case RunShow::Maximized:
      if (managed) {
        AddState(d, root, w, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
      } else {
        XMoveResizeWindow(d, w, 0, 0, unsigned(DisplayWidth(d, screen)), unsigned(DisplayHeight(d, screen)));
      }
      break;
    case RunShow::Minimized:
    case RunShow::MinimizedInactive:
      // With nobody to iconify it, the window leaves the screen.
      if (managed) {
        XIconifyWindow(d, w, screen);
      } else {
        XWithdrawWindow(d, w, screen);
      }
      break;
  }
  if (raise == RunRaise::Topmost && managed) {
    AddState(d, root, w, "_NET_WM_STATE_ABOVE");
  } else if (raise == RunRaise::Top && managed && (show == RunShow::Normal || show == RunShow::Maximized)) {
    Activate(d, root, w);  // which raises it too
  }
  // Without a window manager a raise only restacks; nothing keeps the window above.
  if (raise == RunRaise::Top || raise == RunRaise::Topmost) XRaiseWindow(d, w);
  return true;
}

}  // namespace ksx
