#pragma once
// The desktop tests' own view of the X server: an Xvfb started for the test program,
// and a second client that looks at the player's window from outside (pixels, size,
// title, shape, stacking, grabs) and sends it input. Xlib stays in x_probe.cpp: its
// macros clash with the player's names.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace ksx::test {

// Starts Xvfb once per test program (or joins the one a parent test process started)
// and points DISPLAY at it. False with the reason when Xvfb cannot start.
bool StartXvfb(std::string* reason);

// Waits until the X server has handled everything SDL sent for this window.
void SyncSdl(SDL_Window* window);

struct XRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct MotifHints {
  unsigned long functions = 0;
  unsigned long decorations = 0;
};

class XProbe {
 public:
  static std::unique_ptr<XProbe> Connect();
  ~XProbe();

  // 0xRRGGBB of a window pixel, as the X server holds it.
  uint32_t pixel(uint64_t window, int32_t x, int32_t y);
  // Position relative to the root window, and size.
  XRect geometry(uint64_t window);
  bool mapped(uint64_t window);
  std::string title(uint64_t window);  // _NET_WM_NAME, UTF-8
  std::vector<XRect> boundingShape(uint64_t window);
  std::optional<MotifHints> motifHints(uint64_t window);
  std::vector<std::string> netWmState(uint64_t window);
  // Top-level windows, bottom of the stack first.
  std::vector<uint64_t> stacking();
  // A plain mapped window of this client's, for stacking checks.
  uint64_t createWindow(int32_t x, int32_t y, int32_t w, int32_t h);
  // Whether another client could take the keyboard now.
  bool keyboardGrabbedElsewhere();
  // The window that has the keyboard focus (0 when none).
  uint64_t inputFocus();
  // Whether the window manager is told to leave the window alone (pop-ups).
  bool overrideRedirect(uint64_t window);
  // The cursor the server shows now (where the pointer is): its size and hot spot.
  struct ShownCursor {
    int32_t width = 0, height = 0, hotX = 0, hotY = 0;
  };
  std::optional<ShownCursor> cursor();
  // A top-level window (or its descendant) whose title is `utf8Title`; 0 when none.
  uint64_t findWindow(const std::string& utf8Title);

  void warpPointer(uint64_t window, int32_t x, int32_t y);
  void sendButton(uint64_t window, int32_t x, int32_t y, int button, bool press);
  // Press and release of a key named by its X keysym name ("Return", "Escape", "a").
  void sendKey(uint64_t window, const std::string& keysym, bool shift = false);
  void sendClose(uint64_t window);  // the window manager's close request
  void sync();

 private:
  explicit XProbe(void* display) : display_(display) {}
  void* display_;
};

}  // namespace ksx::test
