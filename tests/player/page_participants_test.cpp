// The parts registered with the window hear of page changes, objects, ticks and hosted
// views in order, may take a page change over with a transition, paint over the page and
// get the input before it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player_fixture.h"
#include "render/canvas.h"

namespace ksx::test {
namespace {

// Pixel values as 0xRRGGBB, the form Pixel reads back: kRed is Box's "#FF0000" fill, and kWhite is
// what the tests expect where no object lies.
constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Page One puts Box at x 150..200, y 0..40, so pixel (175, 20) starts red. The button Go spans
// 10..60 by 75..95, so a click at (20, 85) lands on it, and the tests expect page Two afterwards.
constexpr const char* kProject = R"j({
  "settings": {"pageWidth": 200, "pageHeight": 100},
  "pages": [
    {"name": "One", "objects": [
      {"kind": "Rectangle", "name": "Box", "rect": [150, 0, 200, 40], "colourA": "#FF0000", "colourB": "#FF0000"},
      {"kind": "TextBTN", "name": "Go", "rect": [10, 75, 60, 95], "caption": "Go", "clickable": 1, "action": 9}
    ]},
    {"name": "Two", "objects": [{"kind": "Text", "name": "Note", "rect": [0, 0, 20, 20], "caption": "two"}]}
  ]
})j";

// Writes what it is told into a log shared with the other recorders, prefixed by its tag.
class Recorder final : public PageParticipant {
 public:
  // log_ is held by reference, so the vector must outlive the recorder. In the fixture both
  // recorders share one log, so their lines interleave in call order, told apart by the "1" or "2"
  // prefix.
  Recorder(std::string tag, std::vector<std::string>& log) : tag_(std::move(tag)), log_(log) {}

  void startMasters(Page& page) override { note("masters " + page.name); }
  void startObject(Page& page, PageObject& object) override { note("start " + page.name + "::" + object.name); }
  void closeObject(Page& page, PageObject& object) override { note("close " + page.name + "::" + object.name); }
  void pageStarted(Page& page) override { note("started " + page.name); }
  void resetPage(Page& page) override { note("reset " + page.name); }
  void objectRemoved(Page&, PageObject& object) override { note("removed " + object.name); }
  void pageShownUnderPointer(Point p, uint32_t) override {
    note("pointer " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  // The note is written before returning, so a part that then takes the transition is still logged
  // as asked. When first_ returns true, the tests expect second_ not to be asked, and neither part
  // hears of the pointer.
  bool prepareTransition(Page& page) override {
    note("transition from " + page.name);
    return takesTransitions;
  }
  // Reads the same flag that prepareTransition returns, so a part that accepted a transition keeps
  // reporting one as playing while the flag stays set.
  bool transitionPlaying() const override { return takesTransitions; }
  // Ticks of every other timer are dropped. Only timer 100's times are kept for the tick test to
  // compare.
  void tick(const PageTick& tick) override {
    if (tick.timerId == 100) tickTimes.push_back(tick.nowMs);
  }
  void showHostedViews(Page&, PageObject& object, bool visible) override {
    note((visible ? "show " : "hide ") + object.name);
  }
  void moveHostedViews(Page&, PageObject& object) override {
    note("move " + object.name + " to " + std::to_string(object.rect.left) + "," + std::to_string(object.rect.top));
  }
  void paintOver(Canvas& canvas) override {
    if (painted) canvas.fillRect(*painted, 0x0000FF);  // red, as the canvas spells it
  }
  // Takes what falls on its view.
  bool takeInput(const InputEvent& event) override {
    note("input");
    // With no painted rectangle nothing is taken. Otherwise only points inside it are taken. For
    // example, view {0, 70, 100, 100} contains (20, 85), so the page and second_ never see that
    // click.
    return painted && painted->contains({event.x, event.y});
  }

  // Set by a test before StartWithRecorders. The same recorder objects serve every start in a
  // loop, so the value carries over.
  bool takesTransitions = false;
  // One rectangle both drawn over the page and claimed for input; empty means neither.
  std::optional<Rect> painted;
  // nowMs of each timer-100 tick, in arrival order.
  std::vector<int64_t> tickTimes;

 private:
  void note(const std::string& line) { log_.push_back(tag_ + " " + line); }

  std::string tag_;
  std::vector<std::string>& log_;
};

class ParticipantsTest : public PlayerTest {
 protected:
  // Starts `project` with two recorders registered before the window shows.
  void StartWithRecorders(const std::string& project) {
    Package(project);
    ASSERT_TRUE(Start());
    // Added after Start but before InitWindow, so both parts hear the first page start. They are
    // called in the order they are added, as the "1" lines before the "2" lines show.
    window_->participants().add(first_);
    window_->participants().add(second_);
    window_->InitWindow();
    // 100 virtual milliseconds let the first page finish starting before the log is read.
    RunFor(100);
  }
  // Hands back the log and leaves it empty, so each check sees only what happened since the last
  // Take.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }

  std::vector<std::string> log_;
  // Declared after log_ so that the vector exists before the recorders bind to it.
  Recorder first_{"1", log_}, second_{"2", log_};
};

TEST_F(ParticipantsTest, APageChangeReachesEveryPartInTheOrderTheyRegistered) {
  StartWithRecorders(kProject);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "1 masters Master Page 000", "1 masters Master Layer 000", "2 masters Master Page 000",
                        "2 masters Master Layer 000", "1 start One::Box", "2 start One::Box", "1 start One::Go",
                        "2 start One::Go", "1 started One", "2 started One"}));

  // Schedules a press and a release at (20, 85), on the Go button.
  ClickAfter(1, 20, 85);
  RunFor(10);
  ASSERT_EQ(CurrentPage(), "Two");
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "1 input", "2 input",  // the press
                        "1 input", "2 input",  // the release, which changes the page
                        "1 transition from One", "2 transition from One", "1 close One::Box", "2 close One::Box",
                        "1 close One::Go", "2 close One::Go", "1 reset One", "2 reset One", "1 start Two::Note",
                        "2 start Two::Note", "1 started Two", "2 started Two", "1 pointer 20,85", "2 pointer 20,85"}));
}

TEST_F(ParticipantsTest, APartThatPlaysATransitionTakesThePageChangeOver) {
  struct Case {
    bool transition;
    std::vector<std::string> asked;  // about the transition, and who hears of the pointer
    uint32_t oldBoxPixel;            // a transition repaints the window itself
  };
  const Case cases[] = {
      {false, {"1 transition from One", "2 transition from One", "1 pointer 20,85", "2 pointer 20,85"}, kWhite},
      {true, {"1 transition from One"}, kRed},
  };
  for (const Case& c : cases) {
    // Set before starting, since StartWithRecorders registers the same recorders with a fresh
    // window on each pass.
    first_.takesTransitions = c.transition;
    StartWithRecorders(kProject);
    ASSERT_EQ(Pixel(175, 20), kRed);
    Take();
    ClickAfter(1, 20, 85);
    RunFor(10);
    ASSERT_EQ(CurrentPage(), "Two");
    std::vector<std::string> asked;
    for (const std::string& line : Take())
      if (line.find("transition") != std::string::npos || line.find("pointer") != std::string::npos)
        asked.push_back(line);
    EXPECT_EQ(asked, c.asked) << c.transition;
    // With a transition, Box's red at (175, 20) stays on screen. Without one, page Two has nothing
    // there and the pixel turns white.
    EXPECT_EQ(Pixel(175, 20), c.oldBoxPixel) << c.transition;
  }
}

TEST_F(ParticipantsTest, HostedViewsFollowTheirObjectAndDeletedObjectsAreForgotten) {
  StartWithRecorders(kProject);
  Take();
  // Script lines are separated by CR LF. The move is reported as the rect's new left and top,
  // 120,10.
  RunText("Hide(\"Box\")\r\nShow(\"Box\")\r\nMoveObject(\"Box\",\"120,10\")\r\nDeleteObject(\"Box\")");
  EXPECT_EQ(Take(), (std::vector<std::string>{"1 hide Box", "2 hide Box", "1 show Box", "2 show Box",
                                              "1 move Box to 120,10", "2 move Box to 120,10", "1 removed Box",
                                              "2 removed Box"}));
}

TEST_F(ParticipantsTest, TicksCarryTheirTimerAndTheLoopsTime) {
  StartWithRecorders(R"j({"pages": [{"objects": [
      {"kind": "Effect", "name": "Fx", "rect": [0, 0, 10, 10], "param2": 40}]}]})j");
  first_.tickTimes.clear();
  second_.tickTimes.clear();
  const int64_t from = clock_->nowMs();
  RunFor(200);
  // 200 ms at 40 ms a tick gives five ticks, and each must follow `from`.
  ASSERT_EQ(first_.tickTimes.size(), 5u);
  for (size_t i = 1; i < first_.tickTimes.size(); ++i) EXPECT_EQ(first_.tickTimes[i] - first_.tickTimes[i - 1], 40);
  EXPECT_GT(first_.tickTimes.front(), from);
  EXPECT_EQ(second_.tickTimes, first_.tickTimes);
}

TEST_F(ParticipantsTest, WhatAPartPaintsLiesOverThePage) {
  StartWithRecorders(kProject);
  ASSERT_EQ(Pixel(5, 5), kWhite);
  second_.painted = Rect{0, 0, 10, 10};
  // Setting painted alone is not repainted; the invalidation makes the next Pixel call paint it.
  // (5, 5) lies inside {0, 0, 10, 10}, while (15, 5) lies outside and stays white.
  window_->context().scripts.invalidateWindow();
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(15, 5), kWhite);
}

TEST_F(ParticipantsTest, AViewOverThePageTakesTheMouseBeforeThePage) {
  struct Case {
    std::optional<Rect> view;  // of the first part
    const char* page;          // after a click on the page's Go button
    std::vector<std::string> offered;  // the press and the release
  };
  const Case cases[] = {
      {std::nullopt, "Two", {"1 input", "2 input", "1 input", "2 input"}},
      {Rect{0, 70, 100, 100}, "One", {"1 input", "1 input"}},
      {Rect{100, 70, 200, 100}, "Two", {"1 input", "2 input", "1 input", "2 input"}},  // a view elsewhere
  };
  for (const Case& c : cases) {
    first_.painted = c.view;
    StartWithRecorders(kProject);
    Take();
    ClickAfter(1, 20, 85);
    RunFor(10);
    EXPECT_EQ(CurrentPage(), c.page);
    std::vector<std::string> offered;
    for (const std::string& line : Take())
      if (line.ends_with(" input")) offered.push_back(line);
    EXPECT_EQ(offered, c.offered);
  }
}

}  // namespace
}  // namespace ksx::test
