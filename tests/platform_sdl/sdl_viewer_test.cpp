/*
 * Checks that showViewer opens a native window separate from the player's, sized to the picture. A
 * click in it unmaps it without the player's window receiving the button events, and showing again
 * reuses that same window with the new picture.
 */
#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "platform/sdl/x11_window.h"

namespace ksx {
namespace {

using DesktopViewer = DesktopTest;

TEST_F(DesktopViewer, AWindowOfItsOwnThatAClickHides) {
  std::unique_ptr<SdlDisplay> display = OpenDisplay();
  ASSERT_TRUE(display);
  display->setClientSize({200, 120});
  display->show();
  Pump(*display, 300, [](auto& e) { return !e.empty(); });

  Surface32 picture = Filled(60, 40, 0x00FF00);
  picture.pixels[0] = 0xFF0000;
  display->showViewer(picture, true);
  Pump(*display, 300);
  ASSERT_NE(display->viewerWindow(), nullptr);
  const uint64_t viewer = NativeWindowId(display->viewerWindow());
  ASSERT_NE(viewer, display->nativeWindowId());
  EXPECT_TRUE(probe_->mapped(viewer));
  const test::XRect g = probe_->geometry(viewer);
  EXPECT_EQ(g.width, 60);
  EXPECT_EQ(g.height, 40);
  EXPECT_EQ(probe_->pixel(viewer, 0, 0), 0xFF0000u);
  EXPECT_EQ(probe_->pixel(viewer, 30, 20), 0x00FF00u);

  // The click is the viewer's alone: the player's window hears nothing of it.
  probe_->warpPointer(viewer, 10, 10);
  probe_->sendButton(viewer, 10, 10, 1, true);
  probe_->sendButton(viewer, 10, 10, 1, false);
  // Pumps until the probe sees the viewer unmapped, for up to 500 ms, collecting every event the
  // player's window receives meanwhile.
  const std::vector<InputEvent> events = Pump(*display, 500, [&](auto&) { return !probe_->mapped(viewer); });
  EXPECT_FALSE(probe_->mapped(viewer));
  for (const InputEvent& e : events) {
    EXPECT_NE(e.kind, InputKind::MouseDown);
    EXPECT_NE(e.kind, InputKind::MouseUp);
  }

  // Shown again, the same window takes the new picture.
  display->showViewer(Filled(30, 20, 0x0000FF), false);
  Pump(*display, 300);
  // Compared with the first id, so the viewer window is kept rather than recreated after being
  // hidden.
  EXPECT_EQ(NativeWindowId(display->viewerWindow()), viewer);
  EXPECT_TRUE(probe_->mapped(viewer));
  EXPECT_EQ(probe_->geometry(viewer).width, 30);
  EXPECT_EQ(probe_->pixel(viewer, 5, 5), 0x0000FFu);
}

}  // namespace
}  // namespace ksx
