// List box objects in a running document: made with their page, painted over it, fed by
// the mouse and keys, driven by the list box commands, and running their scripts.
#include <algorithm>

#include "app/list_box_host.h"
#include "controls/list_box_view.h"
#include "player_fixture.h"
#include "render/canvas.h"

namespace ksx::test {
namespace {

// "L" is single-select, "M" multi-select; slot 5 counts double clicks, slot 6 selections.
constexpr const char* kProject = R"j({
  "settings": {"pageWidth": 320, "pageHeight": 200},
  "pages": [
    {"name": "One", "objects": [
      {"kind": "ListBox", "name": "L", "rect": [10, 10, 170, 110],
       "scripts": [[], [], [], [], "doubles = doubles + 1", "picks = picks + 1\r\nListBoxGetSelectedItems(\"L\",\"sel$,num$,;,count\")"]},
      {"kind": "ListBox", "name": "M", "rect": [180, 10, 310, 110], "param3": 1,
       "scripts": [[], [], [], [], [], "mpicks = mpicks + 1"]},
      {"kind": "Text", "name": "T", "rect": [10, 150, 60, 170], "caption": "t"}
    ]},
    {"name": "Two"}
  ]
})j";

class ListBoxTest : public PlayerTest {
 protected:
  // Every test starts on page One with both lists empty, after the project has been packaged and
  // shown.
  void SetUp() override {
    PlayerTest::SetUp();
    Package(kProject);
    ASSERT_TRUE(StartAndShow());
  }
  // Null when no object has the name or the list registry holds no view for it, as after a Hide or
  // a page change.
  controls::ListBoxView* View(const char* name) {
    PageObject* object = Find(name);
    return object ? window_->context().lists.view(*object) : nullptr;
  }
  // The rows' texts, "|" after each, selected ones marked with "*".
  std::string Rows(const char* name) {
    controls::ListBoxView* view = View(name);
    // A missing view gives (none), so it is told apart from a list that exists with no rows, which
    // gives an empty string.
    if (!view) return "(none)";
    std::string s;
    for (size_t i = 0; i < view->rows().size(); ++i)
      s += (view->rows()[i].selected ? "*" : "") + view->rows()[i].text + "|";
    return s;
  }
  // Client pixels of the middle of row `row` (0-based) of list `name`.
  Point RowPoint(const char* name, size_t row) {
    // The row rectangle is relative to the list, so adding the object's top-left turns its centre
    // into client pixels.
    const Rect r = View(name)->rowRect(row);
    const Rect& place = Find(name)->rect;
    return {place.left + (r.left + r.right) / 2, place.top + (r.top + r.bottom) / 2};
  }
  void Input(InputKind kind, Point at, int32_t key = 0, uint32_t modifiers = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = MouseButton::Left;
    e.x = at.x;
    e.y = at.y;
    e.key = key;
    e.modifiers = modifiers;
    loop_->scheduleInput(clock_->nowMs() + 1, e);
    RunFor(5);
  }
  void Click(Point at, uint32_t modifiers = 0) {
    Input(InputKind::MouseDown, at, 0, modifiers);
    Input(InputKind::MouseUp, at, 0, modifiers);
  }
  // The rows text must end with ";", since the piece after the last ";" is not added.
  void Fill(const char* name, const char* rows) {
    RunText(std::string("s$ = '") + rows + "'\r\nListBoxAddItem(\"" + name + "\",\"s$,;\")");
  }
};

TEST_F(ListBoxTest, AddItemTakesEachFormOfItsText) {
  // The file is written as Songs.m3u and named as songs.m3u in the script; its blank line is
  // dropped and both line ends split rows.
  std::ofstream(dir_ + "/Songs.m3u") << "#EXTM3U\r\none.wav\r\n\r\ntwo.wav\n";
  struct Case {
    std::string script;
    std::string rows;
  };
  const Case cases[] = {
      {"s$ = 'a;b;c;'\r\nListBoxAddItem(\"L\",\"s$,;\")", "a|b|c|"},
      {"s$ = 'a;b;c'\r\nListBoxAddItem(\"L\",\"s$,;\")", "a|b|"},  // the piece after the last ";" is not added
      {"ListBoxAddItem(\"L\",\"STRING:hello\")", "hello|"},
      {"w$ = 'from a variable'\r\nListBoxAddItem(\"L\",\"w$\")", "from a variable|"},
      {"ListBoxAddItem(\"L\",\"plain words\")", "plain words|"},
      {"ListBoxAddItem(\"L\",\"<SrcDir>\\songs.m3u\")", "#EXTM3U|one.wav|two.wav|"},  // header lines too
      {"ListBoxAddItem(\"L\",\"x\")\r\nListBoxAddItem(\"L\",\"RESET\")", ""},
      {"ListBoxAddItem(\"L\",\"RANDOMIZE\")", ""},
      {"ListBoxAddItem(\"L\",\"\")", ""},
      {"ListBoxAddItem(\"T\",\"not a list\")", ""},
  };
  for (const Case& c : cases) {
    // Deleting row -1 clears L before each case, so no case sees rows left by the one before.
    RunText("ListBoxDeleteItem(\"L\",\"-1\")\r\n" + c.script);
    EXPECT_EQ(Rows("L"), c.rows) << c.script;
  }
}

TEST_F(ListBoxTest, AListFileTooBigIsRefusedWithItsMessage) {
  // 1048576 bytes is refused with the message, while one byte fewer is taken whole as a single
  // row.
  std::ofstream(dir_ + "/big.txt") << std::string(1048576, 'x');
  std::ofstream(dir_ + "/edge.txt") << std::string(1048575, 'y');
  RunText("ListBoxAddItem(\"L\",\"<SrcDir>\\big.txt\")");
  EXPECT_EQ(Rows("L"), "");
  EXPECT_NE(std::find(trace_.lines.begin(), trace_.lines.end(), "message:title=player,text=The list file is too big"),
            trace_.lines.end());
  RunText("ListBoxAddItem(\"L\",\"<SrcDir>\\edge.txt\")");
  ASSERT_EQ(View("L")->rows().size(), 1u);
  EXPECT_EQ(View("L")->rows()[0].text.size(), 1048575u);
}

TEST_F(ListBoxTest, RowCommandsChangeTheRowsAndReadThemBack) {
  struct Case {
    std::string script;
    std::string rows;
  };
  const Case cases[] = {
      {"ListBoxDeleteItem(\"L\",\"2\")", "a|c|d|e|"},
      {"ListBoxDeleteItem(\"L\",\"0\")\r\nListBoxDeleteItem(\"L\",\"9\")", "a|b|c|d|e|"},
      {"ListBoxSelectItem(\"L\",\"2\")\r\nListBoxMoveItem(\"L\",\"4\")", "a|d|c|*b|e|"},  // swapped, not shifted
      {"ListBoxSortItems(\"L\",\"REVERSE\")", "e|d|c|b|a|"},
      {"ListBoxSortItems(\"L\",\"reverse\")", "a|b|c|d|e|"},  // the words are case-sensitive
      {"ListBoxSelectItem(\"M\",\"1\")\r\nListBoxSelectItem(\"M\",\"3\")\r\nListBoxMoveItem(\"M\",\"5\")", "*a|b|*c|d|e|"},
  };
  for (const Case& c : cases) {
    for (const char* list : {"L", "M"}) {
      // Both lists are reset and filled with a..e before each case; the list checked is M whenever
      // the script names it, otherwise L.
      RunText(std::string("ListBoxAddItem(\"") + list + "\",\"RESET\")");
      Fill(list, "a;b;c;d;e;");
    }
    RunText(c.script);
    const char* list = c.script.find("\"M\"") != std::string::npos ? "M" : "L";
    EXPECT_EQ(Rows(list), c.rows) << c.script;
  }
  // M is left as the last case made it, a..e with rows 1 and 3 selected; values and 1-based
  // numbers each end with the given separator, and k receives the count.
  RunText("ListBoxGetItems(\"M\",\"v$,n$,;,k\")");
  EXPECT_EQ(Text("v$"), "a;b;c;d;e;");
  EXPECT_EQ(Text("n$"), "1;2;3;4;5;");
  EXPECT_EQ(Number("k"), 5);
  RunText("ListBoxGetSelectedItems(\"M\",\"v$,n$,|,k\")");
  EXPECT_EQ(Text("v$"), "a|c|");
  EXPECT_EQ(Text("n$"), "1|3|");
  EXPECT_EQ(Number("k"), 2);
}

TEST_F(ListBoxTest, ScriptSelectionRunsTheSelectionScriptOnlyWhenItChangesARow) {
  Fill("L", "a;b;c;");
  // Selecting row 2 runs L's selection script once, and its ListBoxGetSelectedItems call leaves b;
  // in sel$.
  RunText("ListBoxSelectItem(\"L\",\"2\")");
  EXPECT_EQ(Number("picks"), 1);
  EXPECT_EQ(Text("sel$"), "b;");
  RunText("ListBoxSelectItem(\"L\",\"2\")\r\nListBoxSelectItem(\"L\",\"7\")\r\nListBoxSelectItem(\"L\",\"-1\")");
  EXPECT_EQ(Number("picks"), 1) << "already selected, out of range, or all at once: no script";
  EXPECT_EQ(Rows("L"), "a|*b|c|") << "a single-select list does not select all";
  Fill("M", "a;b;c;");
  RunText("ListBoxSelectItem(\"M\",\"-1\")");
  EXPECT_EQ(Rows("M"), "*a|*b|*c|");
  EXPECT_EQ(Number("mpicks"), 0);
  RunText("ListBoxDeselectItem(\"M\",\"2\")");
  EXPECT_EQ(Rows("M"), "*a|b|*c|");
  EXPECT_EQ(Number("mpicks"), 1) << "a row deselected by script runs the selection script too";
}

TEST_F(ListBoxTest, TheMouseAndKeysSelectRowsAndRunTheScripts) {
  Fill("L", "a;b;c;d;");
  Click(RowPoint("L", 1));
  EXPECT_EQ(Rows("L"), "a|*b|c|d|");
  EXPECT_EQ(Number("picks"), 1);
  EXPECT_EQ(Text("sel$"), "b;");
  // Down twice moves the selection from b to c and then to d, each a change that runs the script,
  // so picks goes from 1 to 3.
  for (const int32_t key : {vk::kDown, vk::kDown}) {
    Input(InputKind::KeyDown, {0, 0}, key);
    Input(InputKind::KeyUp, {0, 0}, key);
  }
  EXPECT_EQ(Rows("L"), "a|b|c|*d|");
  EXPECT_EQ(Number("picks"), 3);
  Input(InputKind::KeyDown, {0, 0}, vk::kHome);
  EXPECT_EQ(Rows("L"), "*a|b|c|d|");

  // The double click on row 2 runs the double-click script once and selects c, which the selection
  // script copies into sel$.
  Input(InputKind::MouseDown, RowPoint("L", 2));
  Input(InputKind::MouseUp, RowPoint("L", 2));
  Input(InputKind::MouseDoubleClick, RowPoint("L", 2));
  Input(InputKind::MouseUp, RowPoint("L", 2));
  EXPECT_EQ(Number("doubles"), 1);
  EXPECT_EQ(Text("sel$"), "c;");

  Fill("M", "a;b;c;d;");
  Click(RowPoint("M", 0));
  // Shift selects from the last clicked row 0 through row 2, and Ctrl then toggles row 1 off.
  Click(RowPoint("M", 2), kModShift);
  EXPECT_EQ(Rows("M"), "*a|*b|*c|d|");
  Click(RowPoint("M", 1), kModCtrl);
  EXPECT_EQ(Rows("M"), "*a|b|*c|d|");
  Input(InputKind::KeyDown, {0, 0}, vk::kDown);
  // L keeps c from the double click while the Down key moves M's selection, since M was clicked
  // last.
  EXPECT_EQ(Rows("L"), "a|b|*c|d|") << "the keys go to the list clicked last";
  EXPECT_EQ(Rows("M"), "a|b|*c|d|");
}

TEST_F(ListBoxTest, KeysGoOnToThePageOnceTheListLostTheFocus) {
  Fill("L", "a;b;");
  Click(RowPoint("L", 0));
  // After a click off the list, Down no longer reaches L and a stays selected.
  Click({30, 160});  // the page beside the list
  Input(InputKind::KeyDown, {0, 0}, vk::kDown);
  EXPECT_EQ(Rows("L"), "*a|b|");
}

TEST_F(ListBoxTest, HidingOrLeavingThePageLosesTheRows) {
  Fill("L", "a;b;");
  // Hiding drops the view, rows added while hidden are not kept, and leaving the page drops the
  // view as well.
  RunText("Hide(\"L\")");
  EXPECT_EQ(View("L"), nullptr);
  RunText("ListBoxAddItem(\"L\",\"x\")\r\nShow(\"L\")");
  EXPECT_EQ(Rows("L"), "") << "the list comes back empty and a hidden list takes no rows";
  Fill("L", "a;b;");
  RunText("NextPage()\r\n", 50);
  EXPECT_EQ(View("L"), nullptr);
  RunText("PrevPage()\r\n", 50);
  EXPECT_EQ(Rows("L"), "");
}

TEST_F(ListBoxTest, ThePageShowsTheListAsItsViewDrawsIt) {
  Fill("L", "first;second;third;");
  RunText("ListBoxSelectItem(\"L\",\"2\")\r\nListBoxParam(\"L\",\"Background=0,128,255\")\r\nListBoxParam(\"L\",\"Numbers=OFF\")");
  Pixel(0, 0);  // paints what is pending
  const Surface32& shown = display_->presented();

  Surface32 expected;
  expected.width = shown.width;
  expected.height = shown.height;
  expected.pixels.assign(shown.pixels.size(), 0);
  Canvas canvas(expected);
  const Rect place = Find("L")->rect;
  // The view paints into a blank surface of the same size at the list's place, so the two can be
  // compared pixel by pixel inside the list's rectangle.
  View("L")->paint(canvas, {place.left, place.top});
  int32_t differing = 0, background = 0;
  for (int32_t y = place.top; y < place.bottom; ++y) {
    for (int32_t x = place.left; x < place.right; ++x) {
      const size_t i = size_t(y) * size_t(shown.width) + size_t(x);
      // Only the low 24 colour bits are compared, the top byte being masked off; 0x0080FF is the
      // 0,128,255 background set by ListBoxParam.
      differing += (shown.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF);
      background += (shown.pixels[i] & 0xFFFFFF) == 0x0080FF;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(background, 1000) << "the background colour from ListBoxParam";
  EXPECT_TRUE(View("L")->settings().hideNumbers);
}

TEST_F(PlayerTest, MasterLayerListsLiveAcrossPagesUntilTheDocumentGoes) {
  Package(R"j({"settings": {"pageWidth": 100, "pageHeight": 80}, "pages": [{"name": "A"}, {"name": "B"}],
      "masterLayer": {"objects": [{"kind": "ListBox", "name": "Shared", "rect": [0, 0, 100, 60]}]}})j");
  ASSERT_TRUE(StartAndShow());
  // A master layer object is found with Master Layer:: before its name.
  PageObject* shared = Find("Master Layer::Shared");
  ASSERT_NE(shared, nullptr);
  RunText("ListBoxAddItem(\"Master Layer::Shared\",\"kept\")");
  ASSERT_NE(window_->context().lists.view(*shared), nullptr);
  EXPECT_EQ(window_->context().lists.view(*shared)->rows().size(), 1u) << "before";
  RunText("NextPage()", 50);
  ASSERT_EQ(CurrentPage(), "B");
  // After the move to page B the same object still has a view, and its row added on page A is
  // still there.
  controls::ListBoxView* view = window_->context().lists.view(*shared);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->rows().size(), 1u);
}

}  // namespace
}  // namespace ksx::test
