// A program with a window, for the launcher's desktop tests, made the way toolkits make
// theirs: the main window carries the process id in _NET_WM_PID, and so do a leader
// window that is never shown and a pop-up above the main window, neither of which may
// be taken for it.
//
//   test_window TITLE [--lower]
//
// The main window is 300 x 200 at (100, 120); --lower puts it at the bottom of the
// stack before it shows. The program ends on the close request, when the display goes,
// or after 30 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool lower = argc > 2 && std::strcmp(argv[2], "--lower") == 0;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  alarm(30);
  const Window root = DefaultRootWindow(d);
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  const long pid = getpid();
  auto make = [&](int x, int y, unsigned w, unsigned h, bool popup) {
    XSetWindowAttributes a{};
    a.override_redirect = popup;
    a.background_pixel = popup ? WhitePixel(d, DefaultScreen(d)) : BlackPixel(d, DefaultScreen(d));
    Window win = XCreateWindow(d, root, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &a);
    XChangeProperty(d, win, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
    return win;
  };
  const Window main = make(100, 120, 300, 200, false);
  XStoreName(d, main, argv[1]);
  XChangeProperty(d, main, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(argv[1]), int(std::strlen(argv[1])));
  Atom close = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, main, &close, 1);
  make(-100, -100, 1, 1, false);  // the leader
  XMapWindow(d, make(110, 130, 20, 20, true));
  // Mapping keeps the stacking order: the main window shows below the other two.
  if (lower) XLowerWindow(d, main);
  XMapWindow(d, main);
  XFlush(d);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && Atom(e.xclient.data.l[0]) == close) break;
  }
  XCloseDisplay(d);
  return 0;
}
