/*
 * Drives a real SdlDisplay against the X server the DesktopTest fixture provides, and checks
 * through probe_ what the server actually holds: title, geometry, pixels, Motif hints, stacking,
 * shape, full-screen mode, keyboard grab and cursors. Each test opens its own display with
 * OpenDisplay and changes it. Before probing, it calls Pump or test::SyncSdl so the resulting
 * requests have reached the server. Input is injected through the probe and read back as the
 * InputEvent values Pump collects. One test runs in a death-test child to check that a crash still
 * puts the desktop back as it was.
 */
#include "platform/sdl/sdl_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>
#include <utility>

#include "base/region.h"
#include "platform/sdl/exit_guard.h"
#include "desktop_fixture.h"

namespace ksx {
namespace {

// Turns the probe's x, y, width and height rectangles into edge rectangles, so {10, 70, 10, 5}
// becomes {10, 70, 20, 75}, and builds a Region that can be compared with what setOutline was
// given.
Region RegionOf(const std::vector<test::XRect>& rects) {
  std::vector<Rect> out;
  for (const test::XRect& r : rects) out.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
  return Region::FromRects(out);
}

// Linear search, used on the short list of _NET_WM_STATE atom names the probe returns.
bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Serves both as a Pump stop predicate and as a check that a batch holds at least one event of a
// kind.
bool HasKind(const std::vector<InputEvent>& events, InputKind kind) {
  return std::any_of(events.begin(), events.end(), [&](const InputEvent& e) { return e.kind == kind; });
}

using DesktopWindow = DesktopTest;

TEST_F(DesktopWindow, ShowsItsTitleSizeAndThePresentedPixels) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  // The title is given in the player's single-byte code page, and the probe reads back the
  // server-side title as UTF-8, as the clipboard test does for text.
  display->setTitle("Caf\xE9 \x80 <b>");
  display->setClientSize({200, 120});
  display->setPosition({30, 40});
  display->show();
  // Pumps for up to 300 ms and stops early once an Exposed event arrives.
  std::vector<InputEvent> events = Pump(*display, 300, [](auto& e) { return HasKind(e, InputKind::Exposed); });
  EXPECT_TRUE(HasKind(events, InputKind::Exposed)) << "a new window asks to be presented";

  uint64_t window = display->nativeWindowId();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(probe_->title(window), "Caf\xC3\xA9 \xE2\x82\xAC <b>");
  test::XRect g = probe_->geometry(window);
  EXPECT_EQ(g.width, 200);
  EXPECT_EQ(g.height, 120);
  EXPECT_EQ(g.x, 30);  // no window manager, so no frame
  EXPECT_EQ(g.y, 40);
  EXPECT_EQ(display->position(), (Point{30, 40}));
  EXPECT_EQ(display->clientSize(), (WindowSize{200, 120}));
  EXPECT_EQ(display->screenSize(), (WindowSize{1024, 768}));
  EXPECT_EQ(display->workAreaSize(), (WindowSize{1024, 768})) << "no panels without a window manager";
  EXPECT_EQ(display->screenBitsPerPixel(), 32);
  EXPECT_EQ(display->showState(), ShowState::Normal);

  // Left half red, right half blue: in each row, columns 100 to 199 are overwritten. The last
  // pixel is made green, so a copy that drops the final row or column shows up.
  Surface32 page = Filled(200, 120, 0xFF0000);
  for (int32_t y = 0; y < 120; ++y) std::fill_n(page.pixels.begin() + y * 200 + 100, 100, 0x0000FF);
  page.pixels[119 * 200 + 199] = 0x00FF00;
  display->present(page, {0, 0, 200, 120});
  EXPECT_EQ(probe_->pixel(window, 10, 10), 0xFF0000u);
  EXPECT_EQ(probe_->pixel(window, 150, 60), 0x0000FFu);
  EXPECT_EQ(probe_->pixel(window, 199, 119), 0x00FF00u);

  // Only the dirty rectangle changes on the screen.
  Surface32 white = Filled(200, 120, 0xFFFFFF);
  // The rectangle's right and bottom edges are exclusive, so pixel (19, 19) turns white while (20,
  // 20) keeps the red from before.
  display->present(white, {0, 0, 20, 20});
  EXPECT_EQ(probe_->pixel(window, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(probe_->pixel(window, 19, 19), 0xFFFFFFu);
  EXPECT_EQ(probe_->pixel(window, 20, 20), 0xFF0000u);
  EXPECT_EQ(probe_->pixel(window, 150, 60), 0x0000FFu);

  // A rectangle reaching past the client area is clipped; a malformed picture is ignored.
  display->present(white, {-50, -50, 5000, 5000});
  EXPECT_EQ(probe_->pixel(window, 150, 60), 0xFFFFFFu);
  // A 10x10 picture with no pixel data is ignored. The well-formed black one after it shows that
  // presenting still works and changes only its own 10x10 corner.
  display->present(Surface32{10, 10, {}}, {0, 0, 10, 10});
  display->present(Filled(10, 10, 0), {0, 0, 10, 10});
  EXPECT_EQ(probe_->pixel(window, 50, 50), 0xFFFFFFu);
  EXPECT_EQ(probe_->pixel(window, 5, 5), 0x000000u);

  // Covered and uncovered again, the window shows the same without a new present.
  uint64_t cover = probe_->createWindow(0, 0, 400, 300);
  (void)cover;
  // The probe window created at the origin, 400x300, covers the whole client area. Activating the
  // display brings it back on top, and the old pixels must reappear without another present.
  display->activate();
  Pump(*display, 100);
  EXPECT_EQ(probe_->pixel(window, 150, 60), 0xFFFFFFu);

  display->hide();
  Pump(*display, 50);
  EXPECT_FALSE(probe_->mapped(window));
  EXPECT_EQ(display->showState(), ShowState::Hidden);
}

// SDL keeps a window's pixels in one allocation: a size past what it can count is
// clamped before it reaches SDL, and the window still presents.
TEST_F(DesktopWindow, SizesNoWindowCanHoldAreClamped) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  // 46341 squared is 2,147,488,281, just past the largest 32-bit signed int (2,147,483,647), so
  // this many pixels cannot be counted in a signed 32-bit value.
  display->setClientSize({46341, 46341});
  display->show();
  Pump(*display, 300, [](auto& e) { return HasKind(e, InputKind::Exposed); });
  // The exact clamped size is pinned here, so any change to the clamp shows up in this test.
  EXPECT_EQ(display->clientSize(), (WindowSize{16384, 1144}));
  // A small 2x2 present into the oversized window must still work, and the native width confirms
  // that the clamped size reached the server.
  const Surface32 page{2, 2, std::vector<uint32_t>(4, 0x00FF0000)};
  display->present(page, {0, 0, 2, 2});
  EXPECT_EQ(probe_->geometry(display->nativeWindowId()).width, 16384);
}

TEST_F(DesktopWindow, StylesBecomeWindowManagerHints) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  // Each case pairs a WindowStyle with the Motif hint fields the probe should read back and the
  // SDL borderless and resizable flags that should follow from it.
  struct Case {
    WindowStyle style;
    unsigned long decorations, functions;
    bool borderless, resizable;
  };
  const Case cases[] = {
      {{true, true, true, true}, 126, 62, false, true},
      {{true, false, false, false}, 26, 36, false, false},
      {{true, true, false, true}, 62, 46, false, true},
      {{false, true, true, true}, 0, 60, true, false},
  };
  for (const Case& c : cases) {
    display->setStyle(c.style);
    // Syncing before reading makes sure the hints written by setStyle are on the server when the
    // probe asks.
    test::SyncSdl(display->sdlWindow());
    EXPECT_EQ(display->style(), c.style);
    std::optional<test::MotifHints> hints = probe_->motifHints(display->nativeWindowId());
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->decorations, c.decorations) << c.decorations;
    EXPECT_EQ(hints->functions, c.functions) << c.decorations;
    Uint32 flags = SDL_GetWindowFlags(display->sdlWindow());
    EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, c.borderless) << c.decorations;
    EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, c.resizable) << c.decorations;
    EXPECT_EQ(display->frameExtents(c.style), FrameExtents{}) << "no window manager draws a frame here";
  }
}

TEST_F(DesktopWindow, ZOrderTopmostBottomAndTop) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  uint64_t window = display->nativeWindowId();
  // Topmost shows up both as the _NET_WM_STATE_ABOVE state and as SDL's always-on-top flag, and
  // setting Normal afterwards clears the state again.
  display->setZOrder(ZOrder::Topmost);
  test::SyncSdl(display->sdlWindow());
  EXPECT_TRUE(Has(probe_->netWmState(window), "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(SDL_GetWindowFlags(display->sdlWindow()) & SDL_WINDOW_ALWAYS_ON_TOP);
  display->setZOrder(ZOrder::Normal);
  test::SyncSdl(display->sdlWindow());
  EXPECT_FALSE(Has(probe_->netWmState(window), "_NET_WM_STATE_ABOVE"));

  display->setClientSize({100, 100});
  display->setPosition({0, 0});
  display->show();
  Pump(*display, 50);
  uint64_t other = probe_->createWindow(50, 50, 100, 100);
  // The probe's stacking list runs from bottom to top, so a lower index means lower in the stack.
  // Both windows must be found for the comparison to mean anything.
  auto below = [&](uint64_t a, uint64_t b) {
    std::vector<uint64_t> order = probe_->stacking();
    auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
    EXPECT_TRUE(ia != order.end() && ib != order.end());
    return ia < ib;
  };
  // The probe window was created after the display's window, so it starts above it.
  EXPECT_TRUE(below(window, other));
  display->setZOrder(ZOrder::Normal);  // to the top
  Pump(*display, 50);
  EXPECT_TRUE(below(other, window));
  display->setZOrder(ZOrder::Bottom);
  Pump(*display, 50);
  EXPECT_TRUE(below(window, other));
}

TEST_F(DesktopWindow, CaptionlessWindowTakesTheOutlineAsItsShape) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  // The outline is given while the window is captionless and before it is shown, so SDL holds it
  // as a shaped window from the start.
  display->setStyle({false, false, false, false});
  display->setClientSize({120, 80});
  display->setPosition({50, 60});
  // Three separate rectangles, one of them apart from the other two, so the shape cannot pass as a
  // single box.
  const Rect parts[] = {{0, 0, 60, 40}, {60, 40, 120, 80}, {10, 70, 20, 75}};
  Region outline = Region::FromRects(parts);
  display->setOutline(outline);
  ASSERT_TRUE(SDL_IsShapedWindow(display->sdlWindow()));
  SDL_WindowShapeMode mode{};
  // A return of 0 means SDL reports a shape mode for the window.
  EXPECT_EQ(SDL_GetShapedWindowMode(display->sdlWindow(), &mode), 0);
  display->show();
  Pump(*display, 100);
  display->present(Filled(120, 80, 0xFF0000), {0, 0, 120, 80});

  uint64_t window = display->nativeWindowId();
  EXPECT_EQ(RegionOf(probe_->boundingShape(window)), outline);
  test::XRect g = probe_->geometry(window);
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{50, 60, 120, 80}));
  EXPECT_EQ(probe_->pixel(window, 10, 10), 0xFF0000u);

  // An outline reaching past the window is cut to it; an empty one hides everything.
  display->setOutline(Region(Rect{-10, -10, 500, 500}));
  EXPECT_EQ(RegionOf(probe_->boundingShape(window)), Region(Rect{0, 0, 120, 80}));
  display->setOutline(Region());
  EXPECT_EQ(RegionOf(probe_->boundingShape(window)), Region());
  display->setOutline(outline);

  // A caption takes the shape away; the window stays where and as it was.
  display->setStyle({true, true, true, false});
  EXPECT_FALSE(SDL_IsShapedWindow(display->sdlWindow()));
  // The id is read again after the style change, so the checks follow whichever native window now
  // carries the display.
  uint64_t captioned = display->nativeWindowId();
  std::vector<InputEvent> events = Pump(*display, 100);
  EXPECT_TRUE(HasKind(events, InputKind::Exposed));
  EXPECT_TRUE(probe_->mapped(captioned));
  EXPECT_EQ(RegionOf(probe_->boundingShape(captioned)), Region(Rect{0, 0, 120, 80}));
  EXPECT_EQ(display->position(), (Point{50, 60}));
  EXPECT_EQ(display->clientSize(), (WindowSize{120, 80}));

  // While captioned the outline is kept, and comes back with the caption gone.
  display->setStyle({false, false, false, false});
  ASSERT_TRUE(SDL_IsShapedWindow(display->sdlWindow()));
  EXPECT_EQ(RegionOf(probe_->boundingShape(display->nativeWindowId())), outline);
  // A new size keeps the shape in step with the window.
  display->setClientSize({60, 40});
  Pump(*display, 50);
  // The shape is cut to the new 60x40 size, because the kept outline reached past it.
  EXPECT_EQ(RegionOf(probe_->boundingShape(display->nativeWindowId())), Region(Rect{0, 0, 60, 40}));
}

TEST_F(DesktopWindow, FullScreenModeOfTheRequestedSizeAndBack) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  display->setStyle({false, false, false, false});
  display->setClientSize({200, 100});
  display->setPosition({100, 50});
  // A mode must be one the screen offers. A zero width is refused, and neither failure leaves the
  // window full screen.
  EXPECT_FALSE(display->setFullScreenMode({640, 480})) << "the screen has no such mode";
  EXPECT_FALSE(display->setFullScreenMode({0, 768}));
  EXPECT_FALSE(display->isFullScreen());
  ASSERT_TRUE(display->setFullScreenMode({1024, 768}));
  display->show();
  Pump(*display, 100);
  uint64_t window = display->nativeWindowId();
  test::XRect g = probe_->geometry(window);
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{0, 0, 1024, 768}));
  EXPECT_EQ(display->screenSize(), (WindowSize{1024, 768}));
  // clientSize stays at the requested 200x100 even though the native window now covers the whole
  // 1024x768 screen.
  EXPECT_EQ(display->clientSize(), (WindowSize{200, 100}));

  // The client area keeps its place on the screen; around it the screen is black.
  display->present(Filled(200, 100, 0x00FF00), {0, 0, 200, 100});
  // The client area keeps its old origin (100, 50). Pixel (105, 55) is that corner plus (5, 5),
  // and (299, 149) is its last pixel. The pixels just before it and just past it are black.
  EXPECT_EQ(probe_->pixel(window, 105, 55), 0x00FF00u);
  EXPECT_EQ(probe_->pixel(window, 299, 149), 0x00FF00u);
  EXPECT_EQ(probe_->pixel(window, 99, 55), 0x000000u);
  EXPECT_EQ(probe_->pixel(window, 300, 150), 0x000000u);
  probe_->warpPointer(window, 110, 60);
  std::vector<InputEvent> events = Pump(*display, 300, [](auto& e) { return HasKind(e, InputKind::MouseMove); });
  auto move = std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind == InputKind::MouseMove; });
  ASSERT_NE(move, events.end());
  // Pointer positions come back in client pixels: (110, 60) on the screen minus the client origin
  // (100, 50) gives (10, 10).
  EXPECT_EQ((std::array{move->x, move->y}), (std::array{10, 10}));

  display->restoreMode();
  EXPECT_FALSE(display->isFullScreen());
  Pump(*display, 100);
  g = probe_->geometry(display->nativeWindowId());
  // Leaving full screen puts back the window's place and size from before the mode change.
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{100, 50, 200, 100}));
  display->restoreMode();  // harmless a second time
}

TEST_F(DesktopWindow, KioskGrabsTheKeyboardAndHoldsTheScreenSaverUntilUndone) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the screen saver is left alone unless asked";
  display->setClientSize({100, 100});
  display->show();
  display->activate();
  Pump(*display, 100);
  // The window is shown and activated before grabbing, the same order the crash test uses.
  display->grabKeyboard(true);
  display->inhibitScreenSaver(true);
  Pump(*display, 100);
  EXPECT_TRUE(probe_->keyboardGrabbedElsewhere());
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  display->grabKeyboard(false);
  display->inhibitScreenSaver(false);
  Pump(*display, 50);
  EXPECT_FALSE(probe_->keyboardGrabbedElsewhere());
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());

  // Closing the window undoes what kiosk mode did.
  display->grabKeyboard(true);
  display->inhibitScreenSaver(true);
  Pump(*display, 50);
  ASSERT_TRUE(probe_->keyboardGrabbedElsewhere());
  // Destroying the display must release the grab without an explicit call to grabKeyboard(false).
  display.reset();
  EXPECT_FALSE(probe_->keyboardGrabbedElsewhere());
}

// Takes a void pointer so it fits the callback AddExitUndo accepts. It formats into a stack buffer
// and writes to file descriptor 2 with write rather than stdio, since it also runs while the
// process is dying from SIGSEGV.
void ReportDesktopState(void* display) {
  SDL_Window* window = static_cast<SdlDisplay*>(display)->sdlWindow();
  char line[128];
  int n = snprintf(line, sizeof line, "full screen %d, keyboard grab %d, screen saver %d\n",
                   (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0,
                   (SDL_GetWindowFlags(window) & SDL_WINDOW_KEYBOARD_GRABBED) != 0,
                   SDL_IsScreenSaverEnabled());
  ssize_t ignored = write(2, line, size_t(n));
  (void)ignored;
}

TEST_F(DesktopWindow, ACrashUndoesTheDisplayModeAndKiosk) {
  // The threadsafe style re-runs the test binary for the child instead of only forking, so the
  // child starts without the parent's SDL state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A clean exit with status 0 does not count as death here. A child that cannot open a display
  // therefore fails the expectation instead of passing.
  auto died = [](int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); };
  // The expected stderr has two lines: first the state while kiosk mode is on, then the state
  // after the crash handling has undone it.
  EXPECT_EXIT(
      {
        std::unique_ptr<SdlDisplay> display = SdlDisplay::Open();
        if (!display) std::_Exit(0);
        display->setClientSize({100, 100});
        display->setFullScreenMode({1024, 768});
        display->show();
        display->activate();
        Pump(*display, 100);
        display->grabKeyboard(true);
        display->inhibitScreenSaver(true);
        Pump(*display, 50);
        ReportDesktopState(display.get());
        // Runs after the window's own undo, which registered first.
        AddExitUndo(ReportDesktopState, display.get());
        raise(SIGSEGV);
      },
      died, "full screen 1, keyboard grab 1, screen saver 0\nfull screen 0, keyboard grab 0, screen saver 1\n");
}

TEST_F(DesktopWindow, MouseKeysAndCloseArriveAsInputEvents) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  display->setClientSize({200, 150});
  display->setPosition({100, 100});
  display->show();
  display->activate();
  Pump(*display, 100);
  uint64_t window = display->nativeWindowId();

  probe_->warpPointer(window, 20, 30);
  probe_->warpPointer(window, 25, 35);  // buttons act where the pointer is
  // Two quick presses in a row give the second one a click count of two, so it arrives as
  // MouseDoubleClick rather than MouseDown.
  probe_->sendButton(window, 25, 35, 1, true);
  probe_->sendButton(window, 25, 35, 1, false);
  probe_->sendButton(window, 25, 35, 1, true);
  probe_->sendButton(window, 25, 35, 1, false);
  probe_->warpPointer(window, 40, 45);
  probe_->sendButton(window, 40, 45, 3, true);
  probe_->sendKey(window, "Return");
  probe_->sendKey(window, "a", true);
  probe_->sendClose(window);
  std::vector<InputEvent> events =
      Pump(*display, 2000, [](auto& e) { return HasKind(e, InputKind::CloseRequest); });

  // Focus, expose and geometry events vary with timing, and only the first warp's motion (x of 20)
  // is kept, so everything left must arrive exactly as listed.
  std::vector<InputEvent> wanted;
  for (const InputEvent& e : events) {
    if (e.kind != InputKind::Activated && e.kind != InputKind::Deactivated && e.kind != InputKind::Exposed &&
        e.kind != InputKind::Moved && e.kind != InputKind::Resized && !(e.kind == InputKind::MouseMove && e.x != 20)) {
      wanted.push_back(e);
    }
  }
  struct Expected {
    InputKind kind;
    MouseButton button;
    int32_t x, y, key;
    const char* text;
  };
  // Key "a" is reported as virtual key 'A', with text "A" between its down and up. Button events
  // carry the pointer position, while key events report 0, 0.
  const Expected expected[] = {
      {InputKind::MouseMove, MouseButton::None, 20, 30, 0, ""},
      {InputKind::MouseDown, MouseButton::Left, 25, 35, 0, ""},
      {InputKind::MouseUp, MouseButton::Left, 25, 35, 0, ""},
      {InputKind::MouseDoubleClick, MouseButton::Left, 25, 35, 0, ""},
      {InputKind::MouseUp, MouseButton::Left, 25, 35, 0, ""},
      {InputKind::MouseDown, MouseButton::Right, 40, 45, 0, ""},
      {InputKind::KeyDown, MouseButton::None, 0, 0, vk::kReturn, ""},
      {InputKind::KeyUp, MouseButton::None, 0, 0, vk::kReturn, ""},
      {InputKind::KeyDown, MouseButton::None, 0, 0, 'A', ""},
      {InputKind::Text, MouseButton::None, 0, 0, 0, "A"},
      {InputKind::KeyUp, MouseButton::None, 0, 0, 'A', ""},
      {InputKind::CloseRequest, MouseButton::None, 0, 0, 0, ""},
  };
  ASSERT_EQ(wanted.size(), std::size(expected));
  for (size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(wanted[i].kind, expected[i].kind) << i;
    EXPECT_EQ(wanted[i].button, expected[i].button) << i;
    EXPECT_EQ(wanted[i].x, expected[i].x) << i;
    EXPECT_EQ(wanted[i].y, expected[i].y) << i;
    EXPECT_EQ(wanted[i].key, expected[i].key) << i;
    EXPECT_EQ(wanted[i].text, expected[i].text) << i;
  }
}

TEST_F(DesktopWindow, WaitingEndsOnTimeOutOrWake) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  Pump(*display, 50);
  // Nothing is queued after the first Pump, so the wait must run its full 150 ms; the 140 ms floor
  // allows for timer slack.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(display->waitForEvent(150));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(140));

  // wake comes from another thread 50 ms in. The 60 s timeout is so far off that a return under 30
  // s can only come from the wake.
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display->wake();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(display->waitForEvent(60000));
  waited = std::chrono::steady_clock::now() - start;
  waker.join();
  EXPECT_LT(waited, std::chrono::seconds(30));  // woken, not timed out
  EXPECT_FALSE(display->pollEvent()) << "a wake is no input";
}

TEST_F(DesktopWindow, CursorsFromPictures) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  display->setClientSize({200, 150});
  display->setPosition({100, 100});
  display->show();
  Pump(*display, 100);
  probe_->warpPointer(display->nativeWindowId(), 50, 50);
  // The server shows the cursor over the window: the pointer sits on its hot spot.
  auto shownHotSpot = [&] {
    test::SyncSdl(display->sdlWindow());
    const auto shape = probe_->cursor();
    EXPECT_TRUE(shape);
    return shape ? std::pair(shape->hotX, shape->hotY) : std::pair(-1, -1);
  };
  // With a 16x16 picture, a hot spot of (40, -3) is pulled in to (15, 0): x goes to the last
  // column and y to the first row.
  Surface32 arrow = Filled(16, 16, 0xFF000000);
  CursorHandle a = display->createCursor(arrow, {5, 7});
  CursorHandle b = display->createCursor(arrow, {40, -3});  // a hot spot outside is pulled in
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  // Pictures with no pixel data or no size give handle 0.
  EXPECT_EQ(display->createCursor(Surface32{16, 16, {}}, {0, 0}), 0);
  EXPECT_EQ(display->createCursor(Surface32{0, 0, {}}, {0, 0}), 0);
  // setCursor installs a new SDL cursor. An unknown handle then leaves that cursor in place.
  SDL_Cursor* before = SDL_GetCursor();
  display->setCursor(a);
  SDL_Cursor* made = SDL_GetCursor();
  EXPECT_NE(made, before);
  EXPECT_EQ(shownHotSpot(), std::pair(5, 7));
  display->setCursor(CursorHandle(999));  // unknown: nothing changes
  EXPECT_EQ(SDL_GetCursor(), made);
  display->setCursor(b);
  EXPECT_EQ(shownHotSpot(), std::pair(15, 0));
  display->setCursor(SystemCursor::Hand);
  EXPECT_NE(SDL_GetCursor(), made);
}

}  // namespace
}  // namespace ksx
