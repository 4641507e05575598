#pragma once
// Tests that need a real X server: each program starts its own Xvfb, and a test is
// skipped only when Xvfb cannot start at all (failed under CI).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_display.h"
#include "required_tool.h"
#include "x_probe.h"

namespace ksx {

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    KSX_REQUIRE(test::StartXvfb(&reason), "a running Xvfb (" + reason + ")");
    probe_ = test::XProbe::Connect();
    ASSERT_TRUE(probe_) << "Xvfb runs but takes no client";
  }

  std::unique_ptr<SdlDisplay> OpenDisplay() {
    std::string error;
    std::unique_ptr<SdlDisplay> display = SdlDisplay::Open(&error);
    EXPECT_TRUE(display) << error;
    return display;
  }

  // Runs the window's event loop for `ms` (or until `until` holds) and returns what came.
  static std::vector<InputEvent> Pump(SdlDisplay& display, int ms,
                                      const std::function<bool(const std::vector<InputEvent>&)>& until = {}) {
    std::vector<InputEvent> events;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      display.waitForEvent(10);
      while (std::optional<InputEvent> e = display.pollEvent()) events.push_back(std::move(*e));
      if (until && until(events)) break;
    }
    test::SyncSdl(display.sdlWindow());
    return events;
  }

  static Surface32 Filled(int32_t w, int32_t h, uint32_t color) {
    return Surface32{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), color)};
  }

  std::unique_ptr<test::XProbe> probe_;
};

}  // namespace ksx
