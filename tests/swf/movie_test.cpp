// Reading movies: headers in every packing, timelines, sprites, buttons, and broken or
// hostile movies that must end in a skipped feature, never a crash or a hang.
#include <cmath>

#include "media/swf/swf_movie.h"
#include "swf_test_support.h"

namespace ksx::swf {
namespace {

using test::Box;
using test::Code;

// Three frames at 24 frames a second on a 320 × 240 stage: a red box 400 twips (20 pixels) square
// placed in the first frame, labelled start, then an empty second frame, then a third labelled
// end.
std::vector<uint8_t> SmallMovie(Compression compression = Compression::None) {
  SwfWriter w(6, 320, 240, 24, {10, 20, 30, 255});
  const uint16_t box = w.defineShape(Box({255, 0, 0, 255}, 0, 0, 400, 400));
  w.timeline().place(box, 1).label("start").showFrame();
  w.timeline().showFrame().label("end").showFrame();
  return w.finish(compression);
}

TEST(SwfHeader, ReadsEveryPacking) {
  SwfWriter w(7, 320, 240, 24, {10, 20, 30, 255});
  w.timeline().showFrame().showFrame();
  // The same writer is finished once for each packing; every result must give back the same header
  // fields and both frames, with nothing cut off.
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
    const auto file = w.finish(c);
    const auto header = ReadSwfHeader(file);
    ASSERT_TRUE(header) << int(c);
    EXPECT_EQ(header->compression, c);
    EXPECT_EQ(header->version, 7);
    EXPECT_EQ(header->widthPixels(), 320);
    EXPECT_EQ(header->heightPixels(), 240);
    EXPECT_DOUBLE_EQ(header->frameRate, 24);
    EXPECT_EQ(header->frameCount, 2);
    auto movie = LoadMovie(file);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->timeline.frames.size(), 2u);
    EXPECT_FALSE(movie->truncated);
  }
}

TEST(SwfHeader, RefusesWhatIsNotAMovie) {
  // An empty file, a signature with nothing after it, and a picture file must each be refused by
  // both the header reader and the loader.
  for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'F', 'W', 'S'},
                                     std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}}) {
    EXPECT_FALSE(ReadSwfHeader(bytes));
    EXPECT_FALSE(LoadMovie(bytes));
  }
}

TEST(SwfMovie, AMovieCutShortKeepsWhatItHad) {
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
    SCOPED_TRACE(int(c));
    const auto whole = SmallMovie(c);
    // Nine bytes stops just past the signature, version and length, half the file cuts through the
    // tags or the packed stream, and three short of the end leaves the first frame whole.
    for (size_t cut : {size_t(9), whole.size() / 2, whole.size() - 3}) {
      std::vector<uint8_t> part(whole.begin(), whole.begin() + ptrdiff_t(cut));
      test::Recorded r;
      auto player = test::Play(part, r);
      const bool nearlyWhole = cut == whole.size() - 3;
      if (!player) {
        EXPECT_FALSE(nearlyWhole);  // only a cut before the frame rectangle refuses the movie
        continue;
      }
      // 500 ms runs the timeline through its three frames several times, so drawing has to cope
      // with whatever part was read.
      player->advanceTo(500);
      Surface32 s;
      ASSERT_TRUE(player->render(s));
      // Cut in the last frame's tags: the first frame's box was read and shows.
      if (nearlyWhole) {
        // Pixel (5, 5) lies inside the 20-pixel box at index y × 320 + x; the mask drops the top
        // byte so only red, green and blue are compared.
        EXPECT_EQ(s.pixels[5 * 320 + 5] & 0xFFFFFF, 0xFF0000u);
      }
    }
  }
}

TEST(SwfTimeline, LabelsLoopAndStop) {
  test::Recorded r;
  auto player = test::Play(SmallMovie(), r);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->totalFrames(), 3);
  // The clock is absolute and in milliseconds: two frame times in stands on the third frame, and
  // three brings the loop back to the first.
  player->advanceTo(2 * 1000.0 / 24);
  EXPECT_EQ(player->frameNum(), 2);
  player->advanceTo(3 * 1000.0 / 24);
  EXPECT_EQ(player->frameNum(), 0);  // looped
  // With looping off, three more frame times bring the playhead to the last frame, where it stays
  // instead of wrapping.
  player->setLoop(false);
  player->advanceTo(6 * 1000.0 / 24);
  EXPECT_EQ(player->frameNum(), 2);
  EXPECT_FALSE(player->isPlaying());
  player->setFrameNum(1);
  EXPECT_EQ(player->frameNum(), 1);
  player->rewind();
  EXPECT_EQ(player->frameNum(), 0);
}

TEST(SwfTimeline, SpritesRunTheirOwnTimelines) {
  SwfWriter w(6, 100, 100, 10, {255, 255, 255, 255});
  TimelineWriter inner;
  // The sprite writes the root's variable seen through the /: path, so the host reads it without
  // naming the clip.
  inner.actions(Code("push '/:seen' 'a'\nsetVariable")).showFrame();
  inner.actions(Code("push '/:seen' '/:seen'\ngetVariable\npush 'b'\nadd2\nsetVariable\nstop")).showFrame();
  const uint16_t sprite = w.defineSprite(inner);
  w.timeline().place(sprite, 1, {}, "clip").actions(Code("stop")).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->getVariable("seen"), "a");
  player->advanceTo(1000);
  EXPECT_EQ(player->getVariable("seen"), "ab");  // the sprite went on while the root stopped, then stopped itself
  // _currentframe counts from 1, so "2" is the sprite's last frame, where its own stop holds it.
  EXPECT_EQ(player->getVariable("clip._currentframe"), "2");
}

TEST(SwfButtons, ReleaseRunsTheButtonsActions) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  // Both shapes are 1000 twips (50 pixels) square; placed 200 twips in, the button covers pixels
  // 10 to 60 on each axis, so (5, 5) is outside and (30, 30) inside.
  const uint16_t up = w.defineShape(Box({0, 0, 255, 255}, 0, 0, 1000, 1000));
  const uint16_t down = w.defineShape(Box({255, 0, 0, 255}, 0, 0, 1000, 1000));
  // Up, over and hit share the blue shape while down shows the red one; the release-inside
  // transition sends a command and the roll-over transition sets over.
  const uint16_t button = w.defineButton(
      {{kButtonUp | kButtonOver | kButtonHit, up, 1, {}}, {kButtonDown, down, 1, {}}},
      {{kOverDownToOverUp, Code("getUrl 'FSCommand:ksx' 'clicked'")}, {kIdleToOverUp, Code("push 'over' 1\nsetVariable")}});
  w.timeline().place(button, 1, {1, 0, 0, 1, 200, 200}).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  player->mouseMove(5, 5);
  EXPECT_EQ(player->getVariable("over"), "");
  player->mouseMove(30, 30);
  EXPECT_EQ(player->getVariable("over"), "1");
  player->mouseDown(30, 30);
  Surface32 pressed;
  ASSERT_TRUE(player->render(pressed));
  EXPECT_EQ(pressed.pixels[size_t(30 * 100 + 30)] & 0xFFFFFF, 0xFF0000u);  // the down state shows
  player->mouseUp(30, 30);
  ASSERT_EQ(r.fsCommands.size(), 1u);
  EXPECT_EQ(r.fsCommands[0].second, "clicked");
  // Released outside: no click.
  player->mouseDown(30, 30);
  player->mouseMove(90, 90);
  player->mouseUp(90, 90);
  EXPECT_EQ(r.fsCommands.size(), 1u);
}

TEST(SwfHostile, ASpriteThatHoldsItselfStopsAtTheNestingLimit) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  // Sprite 1 places character 1: itself.
  TimelineWriter inner;
  inner.place(1, 1).showFrame();
  w.defineSprite(inner);
  // The root places that same id, so each copy of the sprite holds another with no end but the
  // player's limit.
  w.timeline().place(1, 1).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  player->advanceTo(1000);
  Surface32 s;
  player->render(s);
  EXPECT_TRUE(r.reported("clips nested too deeply"));
}

TEST(SwfHostile, AShapeOfAMillionEdgesIsSkipped) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  ShapeBuilder s;
  s.use(s.addFill(SolidFill({0, 0, 0, 255})));
  s.moveTo(0, 0);
  // A zigzag between x 0 and x 40 whose y climbs every two points and wraps at 2000 twips, a
  // million edges in a single shape.
  for (int i = 0; i < 1'000'000; ++i) s.lineTo(i % 2 ? 0 : 40, (i / 2) % 2000);
  const uint16_t id = w.defineShape(s);
  w.timeline().place(id, 1).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  Surface32 out;
  player->render(out);
  EXPECT_TRUE(r.reported("shape with more edges than drawn"));
}

TEST(SwfHostile, AHugeBitmapBecomesAPlaceholder) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  // A lossless bitmap claiming 60000 × 60000 pixels behind a few packed bytes.
  BitWriter b;
  // Character id 1, a format byte, then width and height of 60000 each, followed by the packed
  // bytes.
  b.u16(1);
  b.u8(5);
  b.u16(60000);
  b.u16(60000);
  b.raw({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  w.rawTag(36, b.bytes);
  ShapeBuilder s;
  // The fill draws bitmap 1 at 20 twips per pixel, and the 2000-twip square covers the whole 100 ×
  // 100 stage, so the centre pixel must show the placeholder's colour.
  s.use(s.addFill(BitmapFill(1, {20, 0, 0, 20, 0, 0})));
  s.rect(0, 0, 2000, 2000);
  const uint16_t shape = w.defineShape(s);
  w.timeline().place(shape, 1).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  Surface32 out;
  ASSERT_TRUE(player->render(out));
  EXPECT_EQ(out.pixels[50 * 100 + 50] & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_TRUE(r.reported("bitmap larger than the picture ceiling"));
}

}  // namespace
}  // namespace ksx::swf
