/*
 * Checks that showPopup puts a picture in a separate override-redirect X window at a screen
 * position, on top of the stack, without moving keyboard focus. A second call reuses that window
 * with a new size and place. hidePopup unmaps it, and a picture whose pixel data does not fill its
 * size leaves it unmapped.
 */
#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "platform/sdl/x11_window.h"

namespace ksx {
namespace {

using DesktopPopup = DesktopTest;

TEST_F(DesktopPopup, ShowsThePictureOverTheDesktopWithoutTakingTheFocus) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  display->setClientSize({200, 120});
  display->setPosition({30, 40});
  display->show();
  Pump(*display, 300, [](auto& e) { return !e.empty(); });
  const uint64_t main = display->nativeWindowId();
  // Recorded before the popup appears, so any focus change caused by showing it is caught.
  const uint64_t focusBefore = probe_->inputFocus();

  Surface32 picture = Filled(40, 16, 0xFFFFE1);
  picture.pixels[0] = 0x000000;
  display->showPopup(picture, {100, 150});
  std::vector<InputEvent> events = Pump(*display, 200);
  ASSERT_NE(display->popupWindow(), nullptr);
  const uint64_t popup = NativeWindowId(display->popupWindow());
  ASSERT_NE(popup, 0u);
  ASSERT_NE(popup, main);
  EXPECT_TRUE(probe_->mapped(popup));
  EXPECT_TRUE(probe_->overrideRedirect(popup)) << "no window manager decorates or focuses it";
  const test::XRect g = probe_->geometry(popup);
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 150);
  EXPECT_EQ(g.width, 40);
  EXPECT_EQ(g.height, 16);
  EXPECT_EQ(probe_->pixel(popup, 0, 0), 0x000000u);
  EXPECT_EQ(probe_->pixel(popup, 20, 8), 0xFFFFE1u);
  EXPECT_EQ(probe_->inputFocus(), focusBefore) << "the keyboard stays where it was";
  for (const InputEvent& e : events) EXPECT_NE(e.kind, InputKind::Deactivated);
  const std::vector<uint64_t> stack = probe_->stacking();
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(stack.back(), popup) << "on top of everything";

  // Shown again elsewhere with another size, then hidden.
  display->showPopup(Filled(10, 30, 0x0000FF), {5, 6});
  Pump(*display, 100);
  const test::XRect moved = probe_->geometry(popup);
  EXPECT_EQ(moved.x, 5);
  EXPECT_EQ(moved.y, 6);
  EXPECT_EQ(moved.width, 10);
  EXPECT_EQ(moved.height, 30);
  // The same native id is probed, so showing again must reuse the popup window.
  EXPECT_EQ(probe_->pixel(popup, 5, 20), 0x0000FFu);
  display->hidePopup();
  Pump(*display, 100);
  EXPECT_FALSE(probe_->mapped(popup));

  // A malformed picture shows nothing.
  display->showPopup(Surface32{4, 4, {}}, {0, 0});
  Pump(*display, 50);
  // The popup was already hidden, so this checks that the malformed picture does not map it again.
  EXPECT_FALSE(probe_->mapped(popup));
}

}  // namespace
}  // namespace ksx
