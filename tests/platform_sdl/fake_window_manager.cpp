#include "fake_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ksx::test {
namespace {

::Display* D(void* d) { return static_cast<::Display*>(d); }
// Passing False for only_if_exists makes the atom if the server lacks it.
Atom A(::Display* d, const char* name) { return XInternAtom(d, name, False); }

// Selecting the redirection fails when another manager holds it.
bool gRefused = false;
// Installed only around the redirect selection, so any error seen meanwhile counts as a refusal.
int OnSelectError(::Display*, XErrorEvent*) {
  gRefused = true;
  return 0;
}

std::string Name(::Display* d, long atom) {
  // Keeps 0 from being looked up as an atom name.
  if (atom == 0) return "0";
  char* name = XGetAtomName(d, Atom(atom));
  std::string text = name ? name : "?";
  if (name) XFree(name);
  return text;
}

}  // namespace

std::unique_ptr<FakeWindowManager> FakeWindowManager::Start() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  const ::Window root = DefaultRootWindow(d);
  // The first sync keeps earlier errors out of the check. The second makes any error from the
  // selection arrive while OnSelectError is installed.
  XSync(d, False);
  gRefused = false;
  XErrorHandler previous = XSetErrorHandler(OnSelectError);
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(d, False);
  XSetErrorHandler(previous);
  if (gRefused) {
    XCloseDisplay(d);
    return nullptr;
  }
  std::unique_ptr<FakeWindowManager> wm(new FakeWindowManager(d));
  // A 1x1 window at (-1, -1); its id goes onto both the root window and itself, which is how
  // clients detect a running manager.
  wm->check_ = XCreateSimpleWindow(d, root, -1, -1, 1, 1, 0, 0, 0);
  const Atom check = A(d, "_NET_SUPPORTING_WM_CHECK");
  for (::Window w : {root, ::Window(wm->check_)}) {
    // Xlib takes format-32 property data as longs, which matches check_.
    XChangeProperty(d, w, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&wm->check_), 1);
  }
  XSync(d, False);
  return wm;
}

FakeWindowManager::~FakeWindowManager() {
  ::Display* d = D(display_);
  const ::Window root = DefaultRootWindow(d);
  for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"}) {
    XDeleteProperty(d, root, A(d, name));
  }
  XCloseDisplay(d);  // its frames go, and the windows in them
}

void FakeWindowManager::manage(unsigned long window) {
  ::Display* d = D(display_);
  const ::Window root = DefaultRootWindow(d);
  XWindowAttributes a{};
  // Skipped when the window's attributes cannot be read.
  if (!XGetWindowAttributes(d, window, &a)) return;
  ::Window frame = XCreateSimpleWindow(d, root, a.x, a.y, unsigned(a.width), unsigned(a.height), 0, 0, 0);
  XReparentWindow(d, window, frame, 0, 0);
  XMapWindow(d, window);
  XMapWindow(d, frame);
  // The whole list is rewritten on each call, in order of management, and both properties get the
  // same list.
  managed_.push_back(window);
  for (const char* name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"}) {
    XChangeProperty(d, root, A(d, name), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(managed_.data()), int(managed_.size()));
  }
}

void FakeWindowManager::pump() {
  ::Display* d = D(display_);
  XSync(d, False);
  // After the sync, this loop handles every event the server had queued up to that point.
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapRequest) {
      manage(e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      XWindowChanges c{};
      c.x = e.xconfigurerequest.x;
      c.y = e.xconfigurerequest.y;
      c.width = e.xconfigurerequest.width;
      c.height = e.xconfigurerequest.height;
      c.border_width = e.xconfigurerequest.border_width;
      // The sibling and stack mode are copied too, so stacking requests take effect; value_mask
      // decides which fields the server uses.
      c.sibling = e.xconfigurerequest.above;
      c.stack_mode = e.xconfigurerequest.detail;
      XConfigureWindow(d, e.xconfigurerequest.window, unsigned(e.xconfigurerequest.value_mask), &c);
    } else if (e.type == ClientMessage) {
      const XClientMessageEvent& m = e.xclient;
      // For _NET_WM_STATE, data words 1 and 2 are printed as atom names and the rest as numbers,
      // for example "_NET_WM_STATE 1 _NET_WM_STATE_ABOVE 0 2".
      const bool state = m.message_type == A(d, "_NET_WM_STATE");
      std::string text = Name(d, long(m.message_type));
      for (int i = 0; i < 4; ++i) {
        text += ' ';
        text += state && (i == 1 || i == 2) ? Name(d, m.data.l[i]) : std::to_string(m.data.l[i]);
      }
      requests_.push_back({m.window, text});
    }
  }
  // Flushes the reparenting, mapping and configuring done while draining, so tests see the result
  // once pump returns.
  XSync(d, False);
}

}  // namespace ksx::test
