// The project's own cursor files reaching the pointer.
#include <string>
#include <vector>

#include "player_fixture.h"

namespace ksx::test {
namespace {

// A 4 × 4 opaque red cursor of 32 bits with its hot spot at (hotX, hotY).
std::vector<uint8_t> CursorFile(uint16_t hotX, uint16_t hotY) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const uint32_t dibSize = 40 + 16 * 4 + 4 * 4;  // header, colours, 1-bit mask rows of 4 bytes
  put16(0), put16(2), put16(1);
  b.push_back(4), b.push_back(4), b.push_back(0), b.push_back(0);
  put16(hotX), put16(hotY), put32(dibSize), put32(6 + 16);
  put32(40), put32(4), put32(8), put16(1), put16(32);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int i = 0; i < 16; ++i) put32(0xFFFF0000u);
  for (int i = 0; i < 4; ++i) put32(0);  // mask clear: every pixel opaque
  return b;
}

std::string Project(const std::string& embedded) {
  return R"j({
  "settings": {"pageWidth": 200, "pageHeight": 100},
  "embeddedFiles": [)j" + embedded + R"j(],
  "pages": [{"name": "One", "objects": [
    {"kind": "Rectangle", "name": "Own", "rect": [10, 10, 60, 60], "option6": 13, "clickable": 1},
    {"kind": "Rectangle", "name": "Missing", "rect": [100, 10, 150, 60], "option6": 14, "clickable": 1}
  ]}]
})j";
}

class ProjectCursorsTest : public PlayerTest {
 protected:
  void MoveTo(int32_t x, int32_t y) {
    InputEvent e;
    e.kind = InputKind::MouseMove;
    e.x = x;
    e.y = y;
    loop_->scheduleInput(clock_->nowMs() + 1, e);
    RunFor(5);
  }
};

TEST_F(ProjectCursorsTest, AnEmbeddedCursorFileIsThePointerOverItsObjects) {
  const std::string file = dir_ + "/arrow.cur";
  WriteFile(file, CursorFile(3, 1));
  Package(Project(R"({"entryKind": 10, "entryName": "CURSOR_2.CUR", "data": {"file": ")" + file + R"("}})"));
  ASSERT_TRUE(StartAndShow());

  MoveTo(30, 30);
  const CursorHandle own = display_->customCursor();
  ASSERT_NE(own, 0) << "cursor number 13 is the project's second cursor file";
  EXPECT_EQ(display_->cursorHotSpot(own), (Point{3, 1}));

  // Cursor number 14 names a file the document does not carry: the page's arrow.
  MoveTo(120, 30);
  EXPECT_EQ(display_->customCursor(), 0);
  EXPECT_EQ(display_->systemCursor(), SystemCursor::Arrow);
}

TEST_F(ProjectCursorsTest, AFileThatDoesNotDecodeLeavesItsEntryEmpty) {
  Package(Project(R"({"entryKind": 10, "entryName": "CURSOR_2.CUR", "data": "AAECAw=="})"));
  ASSERT_TRUE(StartAndShow());
  MoveTo(30, 30);
  EXPECT_EQ(display_->customCursor(), 0);
  EXPECT_EQ(display_->systemCursor(), SystemCursor::Arrow);
}

}  // namespace
}  // namespace ksx::test
