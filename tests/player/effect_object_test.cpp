// An `Effect` on a page: made on its first paint, one frame further on every tick of
// its timer, drawn into its rectangle; frozen ones stay, hidden ones stop, and effects
// draw their random choices from the player's seeded source.
#include <string>
#include <vector>

#include "document/object_fields/effect_fields.h"
#include "player_fixture.h"
#include "render/canvas.h"
#include "render/effects/effect_renderer.h"
#include "script/expression_evaluator.h"

namespace ksx::test {
namespace {

const Rect kArea{20, 10, 84, 58};  // 64 × 48

std::string Project(int32_t kind, int32_t frozen, int32_t mode = 0) {
  return R"j({
  "settings": {"pageWidth": 120, "pageHeight": 80},
  "pages": [{"name": "One", "objects": [
    {"kind": "Effect", "name": "Fx", "rect": [20, 10, 84, 58], "param1": )j" +
         std::to_string(kind) + R"j(, "param2": 40, "param3": )j" + std::to_string(frozen) +
         R"j(, "param4": )j" + std::to_string(mode) + R"j(,
     "option3": 640, "option4": 480, "colourA": "#FF8000", "colourB": "#0040FF", "colourC": "#102030",
     "hoverAction": 4210752, "pressAction": 8421504}
  ]}]
})j";
}

class EffectObjectTest : public PlayerTest {
 protected:
  // The effect's rectangle as presented, row by row.
  std::vector<uint32_t> Shown(const Surface32* from = nullptr) {
    loop_->paintNow();
    const Surface32& s = from ? *from : display_->presented();
    std::vector<uint32_t> pixels;
    for (int32_t y = kArea.top; y < kArea.bottom; ++y)
      for (int32_t x = kArea.left; x < kArea.right; ++x)
        pixels.push_back(s.pixels[size_t(y) * size_t(s.width) + size_t(x)] & 0xFFFFFFu);
    return pixels;
  }
};

TEST_F(EffectObjectTest, EachTickOfItsTimerShowsTheRenderersNextFrame) {
  // A renderer of the object's fields drawing from the same seeded source shows the
  // same frames after as many advances.
  for (int32_t kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    Package(Project(kind, 0));
    ASSERT_TRUE(Start());
    window_->seedRandom(5);
    window_->InitWindow();
    const int64_t start = clock_->nowMs();  // the first paint makes the renderer
    ExpressionEvaluator draws(5);
    std::unique_ptr<EffectRenderer> reference =
        EffectRenderer::Create(EffectSettingsOf(*Find("Fx")), [&draws] { return draws.drawRandom(); });
    ASSERT_TRUE(reference);
    Surface32 drawn{120, 80, std::vector<uint32_t>(120 * 80, 0xFFFFFFFFu)};
    int64_t advanced = 0;
    std::vector<uint32_t> first;
    for (int64_t at : {1, 45, 130, 290}) {
      RunFor(start + at - clock_->nowMs());
      for (; advanced < at / 40; ++advanced) reference->advance();
      Canvas canvas(drawn);
      reference->draw(canvas, kArea);
      EXPECT_EQ(Shown(), Shown(&drawn)) << "at " << at;
      if (first.empty()) first = Shown();
    }
    EXPECT_NE(Shown(), first);
  }
}

TEST_F(EffectObjectTest, AFrozenEffectKeepsItsFirstFrameAndAHiddenOneStops) {
  Package(Project(0, 1));
  ASSERT_TRUE(StartAndShow());
  const std::vector<uint32_t> first = Shown();
  RunFor(200);
  EXPECT_EQ(Shown(), first);

  Package(Project(0, 0));
  ASSERT_TRUE(StartAndShow());
  RunText("Hide(\"Fx\")");
  EXPECT_FALSE(loop_->hasTimer(100));
  RunText("Show(\"Fx\")", 100);
  EXPECT_TRUE(loop_->hasTimer(100));
}

TEST_F(EffectObjectTest, CloudsRepeatWithTheSeedAndDifferWithAnother) {
  std::vector<std::vector<uint32_t>> runs;
  for (uint32_t seed : {3u, 3u, 4u}) {
    Package(Project(1, 0));
    ASSERT_TRUE(Start());
    window_->seedRandom(seed);
    window_->InitWindow();
    RunFor(250);
    runs.push_back(Shown());
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
}

TEST_F(EffectObjectTest, AnEffectIsNoLongerReportedUnsupported) {
  Package(Project(0, 0));
  ASSERT_TRUE(StartAndShow());
  for (const std::string& line : trace_.lines) EXPECT_EQ(line.find("unsupported"), std::string::npos) << line;
}

}  // namespace
}  // namespace ksx::test
