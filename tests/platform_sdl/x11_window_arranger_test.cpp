/*
 * Starts a helper program through SpawnLauncher, which is given the X11WindowArranger, and checks
 * how the helper's main window ends up shown, stacked and sized. This runs first with no window
 * manager and then with a fake one that records the client messages it receives. Start builds a
 * LaunchRequest, Await polls the probe until the titled window appears, and Height reads its place
 * in the stacking order. Each case uses its own title, so windows from earlier cases, closed with
 * sendClose, cannot be mistaken for it.
 */
#include "platform/sdl/x11_window_arranger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "desktop_fixture.h"
#include "fake_window_manager.h"
#include "platform/lingering_program.h"
#include "platform/spawn_launcher.h"

namespace ksx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The helper program's main window, where it puts it.
constexpr test::XRect kHome{100, 120, 300, 200};

// Field-by-field equality for the probe's rectangles, used with EXPECT_TRUE on the geometry checks
// below.
bool operator==(const test::XRect& a, const test::XRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class WindowArrangerTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // Stops here when the fixture skipped or failed, so no arranger is opened without a desktop.
    if (IsSkipped() || HasFatalFailure()) return;
    arranger_ = X11WindowArranger::Open();
    ASSERT_TRUE(arranger_);
    // The launcher keeps the arranger's raw pointer. arranger_ is declared before launcher_, so it
    // is destroyed after the launcher.
    launcher_ = std::make_unique<SpawnLauncher>(arranger_.get());
  }

  // Starts the helper program through the launcher, which shows and raises its window.
  LaunchResult Start(const std::string& title, RunShow show, RunRaise raise, bool lower = false,
                     std::function<bool()> whileWaiting = {}) {
    LaunchRequest request;
    request.path = KSX_TEST_WINDOW;
    request.arguments = {title};
    // Passed to the helper as an extra argument; the raise test relies on it so the helper's
    // window starts low.
    if (lower) request.arguments.push_back("--lower");
    request.show = show;
    request.raise = raise;
    request.whileWaiting = std::move(whileWaiting);
    return launcher_->launch(request);
  }

  // The helper's main window once it exists (and shows, when asked); 0 when it never does.
  uint64_t Await(const std::string& title, bool shown) {
    // Polls every 10 ms for up to 5 s. A window that exists but is not yet mapped counts only when
    // shown is false.
    for (auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
      uint64_t w = probe_->findWindow(title);
      if (w && (!shown || probe_->mapped(w))) return w;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return 0;
  }

  int Height(uint64_t window) {
    std::vector<uint64_t> stack = probe_->stacking();
    // Index in the probe's stacking list, bottom first. A window missing from the list gets the
    // list's length.
    return int(std::find(stack.begin(), stack.end(), window) - stack.begin());
  }

  std::unique_ptr<X11WindowArranger> arranger_;
  std::unique_ptr<SpawnLauncher> launcher_;
};

TEST_F(WindowArrangerTest, ShowStatesWithoutAWindowManager) {
  struct Case {
    RunShow show;
    bool shown;
    test::XRect geometry;
  };
  // With no window manager there is nowhere to iconify to: a minimised window leaves
  // the screen, and a maximised one covers it.
  const Case cases[] = {
      {RunShow::Normal, true, kHome},
      {RunShow::Hidden, false, kHome},
      {RunShow::Minimized, false, kHome},
      {RunShow::MinimizedInactive, false, kHome},
      {RunShow::Maximized, true, {0, 0, 1024, 768}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string title = "show " + std::to_string(n++);
    SCOPED_TRACE(title);
    // RunRaise::None keeps raising out of the show-state cases.
    ASSERT_TRUE(Start(title, c.show, RunRaise::None).started);
    const uint64_t w = Await(title, c.shown);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(probe_->mapped(w), c.shown);
    EXPECT_TRUE(probe_->geometry(w) == c.geometry);
    probe_->sendClose(w);
  }
}

TEST_F(WindowArrangerTest, RaisesWithoutAWindowManagerRestackOnly) {
  struct Case {
    RunRaise raise;
    bool onTop;
  };
  const Case cases[] = {{RunRaise::None, false}, {RunRaise::Top, true}, {RunRaise::Topmost, true}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string title = "raise " + std::to_string(n++);
    SCOPED_TRACE(title);
    // The cover is created before the helper starts, so without a raise the helper's window stays
    // below it.
    const uint64_t cover = probe_->createWindow(50, 50, 600, 500);
    ASSERT_TRUE(Start(title, RunShow::Normal, c.raise, true).started);
    const uint64_t w = Await(title, true);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Height(w) > Height(cover), c.onTop);
    // Raising only restacks: the window keeps the place and size the helper gave it.
    EXPECT_TRUE(probe_->geometry(w) == kHome);
    probe_->sendClose(w);
  }
}

TEST_F(WindowArrangerTest, AWindowThatNeverComesEndsTheWaitAtTheLimit) {
  test::ScratchFolder dir;
  test::LingeringProgram lingering(dir.path());
  LaunchRequest request;
  request.path = lingering.path();
  request.raise = RunRaise::Top;
  // The lingering program never shows a window, so the launch returns only once the 300 ms limit
  // has passed.
  request.readyLimitMs = 300;
  int asked = 0;
  // Counts its calls; at least two show the callback ran repeatedly during the wait, not just
  // once.
  request.whileWaiting = [&] { return ++asked > 0; };
  const auto start = Clock::now();
  EXPECT_TRUE(launcher_->launch(request).started);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(20));  // did not hang
  EXPECT_GE(asked, 2);
}

TEST_F(WindowArrangerTest, AWindowManagerIsAskedInItsOwnMessages) {
  std::unique_ptr<test::FakeWindowManager> wm = test::FakeWindowManager::Start();
  ASSERT_TRUE(wm);
  struct Case {
    RunShow show;
    RunRaise raise;
    std::vector<std::string> requests;
    bool shown;
  };
  const Case cases[] = {
      {RunShow::Maximized, RunRaise::None,
       {"_NET_WM_STATE 1 _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ 2"}, true},
      {RunShow::Normal, RunRaise::Topmost, {"_NET_WM_STATE 1 _NET_WM_STATE_ABOVE 0 2"}, true},
      {RunShow::Normal, RunRaise::Top, {"_NET_ACTIVE_WINDOW 2 0 0 0"}, true},
      // Iconified, not activated (which would bring it back).
      {RunShow::MinimizedInactive, RunRaise::Top, {"WM_CHANGE_STATE 3 0 0 0"}, true},
      {RunShow::Hidden, RunRaise::None, {}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string title = "managed " + std::to_string(n++);
    SCOPED_TRACE(title);
    // Requests are counted from here, so each case sees only those its own launch caused.
    const size_t before = wm->requests().size();
    // The manager frames the window while the launcher waits for it.
    ASSERT_TRUE(Start(title, c.show, c.raise, false, [&] {
                  wm->pump();
                  return true;
                }).started);
    wm->pump();
    const uint64_t w = probe_->findWindow(title);
    ASSERT_NE(w, 0u);
    std::vector<std::string> asked;
    for (size_t i = before; i < wm->requests().size(); ++i) {
      EXPECT_EQ(wm->requests()[i].window, w);
      asked.push_back(wm->requests()[i].text);
    }
    EXPECT_EQ(asked, c.requests);
    EXPECT_EQ(probe_->mapped(w), c.shown);
    EXPECT_EQ(probe_->geometry(w).width, kHome.width);  // the manager resizes, not the launcher
    probe_->sendClose(w);
  }
}

}  // namespace
}  // namespace ksx
