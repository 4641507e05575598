/*
 * Checks on a real X server, through the fixture's probe, that the player's backdrop window shows
 * the given 320x240 picture at full size with its pixels intact. It also checks that the backdrop
 * stacks before the player in the probe's stacking list, and that clicks sent to it give the
 * player no mouse-button events.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop_fixture.h"
#include "platform/sdl/x11_window.h"

namespace ksx {
namespace {

using DesktopBackdrop = DesktopTest;

TEST_F(DesktopBackdrop, AWindowBehindThePlayerWhoseClicksThePlayerNeverHears) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  display->setClientSize({100, 60});
  display->setPosition({40, 40});
  display->show();
  // Pumps until the first event arrives or 300 ms pass.
  Pump(*display, 300, [](auto& e) { return !e.empty(); });
  const uint64_t main = display->nativeWindowId();

  Surface32 picture = Filled(320, 240, 0x204060);
  // One differently coloured corner pixel shows whether the picture lands at the window's origin.
  picture.pixels[0] = 0xFF0000;
  display->showBackdrop(picture, true);
  Pump(*display, 300);
  ASSERT_NE(display->backdropWindow(), nullptr);
  const uint64_t backdrop = NativeWindowId(display->backdropWindow());
  EXPECT_TRUE(probe_->mapped(backdrop));
  const test::XRect g = probe_->geometry(backdrop);
  EXPECT_EQ(g.width, 320);
  EXPECT_EQ(g.height, 240);
  EXPECT_EQ(probe_->pixel(backdrop, 0, 0), 0xFF0000u);
  EXPECT_EQ(probe_->pixel(backdrop, 300, 200), 0x204060u);
  const auto below = [&] {
    const std::vector<uint64_t> stack = probe_->stacking();
    // Both windows must be in the list, and the backdrop must come before the player.
    const auto b = std::find(stack.begin(), stack.end(), backdrop), m = std::find(stack.begin(), stack.end(), main);
    return b != stack.end() && m != stack.end() && b < m;
  };
  EXPECT_TRUE(below()) << "the player stays over its backdrop";

  // A click on the backdrop is no input of the player's.
  probe_->warpPointer(backdrop, 300, 200);
  // The press and release go straight to the backdrop window, at a point inside the picture.
  probe_->sendButton(backdrop, 300, 200, 1, true);
  probe_->sendButton(backdrop, 300, 200, 1, false);
  const std::vector<InputEvent> events = Pump(*display, 300);
  // Any mouse down or up event from the player fails the test.
  for (const InputEvent& e : events) {
    EXPECT_NE(e.kind, InputKind::MouseDown);
    EXPECT_NE(e.kind, InputKind::MouseUp);
  }
  // The click must also leave the backdrop in its place relative to the player.
  EXPECT_TRUE(below());
}

}  // namespace
}  // namespace ksx
