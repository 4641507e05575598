/*
 * Checks the list control: adding rows the way scripts do, exporting values and numbers, deleting,
 * moving and selecting rows, sorting, shuffling, mouse and key selection, scrolling, column
 * widths, dropped files, parameter strings, list files, a large timed run, clipping and a
 * reference picture. Row numbers passed to select, deselect, deleteRow and move count from 1, with
 * −1 meaning every row, while rows(), currentRow, focusRow and events count from 0. Events queue
 * until takeEvents collects them.
 */
#include "controls/list_box_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "cli/run_program.h"
#include "controls/list_box_param.h"
#include "effects/reference_frames.h"
#include "platform/input_event.h"
#include "render/fonts/font_cache.h"
#include "script/script_random.h"

namespace ksx::controls {
namespace {

using Strings = std::vector<std::string>;
using Kind = ListBoxEventKind;

// Starts from default settings and applies only the change, so each test states just what differs.
ListBoxSettings With(const std::function<void(ListBoxSettings&)>& change) {
  ListBoxSettings s;
  change(s);
  return s;
}

class ListBoxTest : public ::testing::Test {
 protected:
  ListBoxView make(ListBoxSettings settings = {}, int32_t w = 200, int32_t h = 120) {
    return ListBoxView(fonts_, std::move(settings), w, h);
  }
  static Strings texts(const ListBoxView& v) {
    Strings t;
    for (size_t i = 0; i < v.rows().size(); ++i) t.push_back(v.rows()[i].text);
    return t;
  }
  static std::vector<size_t> selected(const ListBoxView& v) {
    std::vector<size_t> s;
    for (size_t i = 0; i < v.rows().size(); ++i)
      if (v.rows()[i].selected) s.push_back(i);
    return s;
  }
  static void fill(ListBoxView& v, int n) {
    for (int i = 1; i <= n; ++i) v.addText("row " + std::to_string(i));
  }
  // The middle of a row's cell.
  static Point at(const ListBoxView& v, size_t row) {
    // 40 px into the row and halfway down it lands in the text cell.
    const Rect r = v.rowRect(row);
    return {r.left + 40, r.top + v.rowHeight() / 2};
  }
  FontCache fonts_;
};

TEST_F(ListBoxTest, AddingRowsTheWaysScriptsDo) {
  ListBoxView v = make();
  // A piece is added only when a separator ends it, and empty pieces are skipped.
  v.addSplit("a;b;c;", ';');
  v.addSplit("d;;e", ';');  // the empty piece and the trailing "e" add nothing
  v.addText("");
  EXPECT_EQ(texts(v), (Strings{"a", "b", "c", "d"}));
  // A row added without a time shows "unkn.".
  EXPECT_EQ(v.rows().time(0), "unkn.");

  const Strings songs{"c:\\music\\First.mp3", "c:\\music\\Second.ogg", "noFolder.mp3", "c:\\a.dir\\plain"};
  v.deleteRow(-1);
  // The second argument picks one song counting from 1. The text is the file name without folder
  // or extension, and the value keeps the whole path.
  v.addSongList(songs, 2);
  EXPECT_EQ(texts(v), Strings{"Second"});
  EXPECT_EQ(v.rows()[0].value, "c:\\music\\Second.ogg");
  // 9 is past the four songs and adds nothing, while 0 adds them all. A name with no folder keeps
  // its extension, and the dot in "a.dir" is not taken as one.
  v.addSongList(songs, 9);
  v.addSongList(songs, 0);
  EXPECT_EQ(texts(v), (Strings{"Second", "First", "Second", "noFolder.mp3", "plain"}));

  int repaints = 0;
  v.setRepaintEach(true);
  // With repaint-each set, the callback runs once per added song.
  v.addSongList(songs, 0, [&repaints] { ++repaints; });
  EXPECT_EQ(repaints, 4);
}

TEST_F(ListBoxTest, ValuesAndNumbersOfRows) {
  ListBoxView v = make(With([](ListBoxSettings& s) { s.multiSelect = true; }));
  v.addText("plain");
  v.addEntry("song", "c:\\song.mp3", "3:12");
  v.addEntry("tagged", "a#b", "1:00:00");
  // One time with hours is enough to switch the list to long times.
  EXPECT_TRUE(v.rows().longTimes());
  ListBoxView::Values all = v.values(',', false);
  // Each value is followed by the separator, including the last. A row added as plain text gives
  // its text as its value.
  EXPECT_EQ(all.values, "plain,c:\\song.mp3,a#b,");
  EXPECT_EQ(all.numbers, "1,2,3,");
  EXPECT_EQ(all.count, 3);
  v.select(2);
  v.select(3);
  // The second argument keeps only the selected rows.
  ListBoxView::Values chosen = v.values(';', true);
  EXPECT_EQ(chosen.values, "c:\\song.mp3;a#b;");
  EXPECT_EQ(chosen.numbers, "2;3;");
  // A "#" inside a value splits it on its way to the song list.
  EXPECT_EQ(v.valuesForSongList(false), (Strings{"plain", "c:\\song.mp3", "a", "b"}));
}

TEST_F(ListBoxTest, DeleteMoveAndSelectIgnoreRowsThatAreNotThere) {
  ListBoxView v = make();
  fill(v, 5);
  // Row 0, a row past the five, −2 and the integer extremes are all ignored. −1 is left out
  // because it means every row.
  for (int64_t n : std::vector<int64_t>{0, 6, -2, INT64_MAX, INT64_MIN}) {
    v.deleteRow(n);
    v.select(n);
    v.deselect(n);
    v.move(n);
  }
  EXPECT_EQ(v.rows().size(), 5u);
  EXPECT_TRUE(v.takeEvents().empty());

  v.select(2);
  // Row 2 counts from 1 when passed in and shows as 1 in the event. The empty point marks a
  // selection not made with the mouse.
  EXPECT_EQ(v.takeEvents(), (std::vector<ListBoxEvent>{{Kind::Selection, 1, {}}}));
  v.select(2);  // already selected: no script
  EXPECT_TRUE(v.takeEvents().empty());
  v.move(4);  // rows 2 and 4 change places, numbers stay
  EXPECT_EQ(texts(v), (Strings{"row 1", "row 4", "row 3", "row 2", "row 5"}));
  // The selection follows the moved row to index 3.
  EXPECT_EQ(selected(v), std::vector<size_t>{3});
  EXPECT_EQ(v.currentRow(), 3);
  EXPECT_TRUE(v.takeEvents().empty());

  v.deleteRow(2);
  EXPECT_EQ(texts(v), (Strings{"row 1", "row 3", "row 2", "row 5"}));
  // Deleting row 2 ("row 4") shifts the selected "row 2" from index 3 to 2.
  EXPECT_EQ(v.currentRow(), 2);
  v.deleteRow(3);
  // Row 3 is now the selected "row 2", so deleting it leaves no current row.
  EXPECT_EQ(v.currentRow(), -1);
  v.deleteRow(-1);
  EXPECT_TRUE(v.rows().empty());
}

TEST_F(ListBoxTest, SelectAllOnlyInMultiSelectListsAndMoveNeedsOneRow) {
  ListBoxView single = make();
  fill(single, 3);
  // −1 selects nothing in a single-selection list.
  single.select(-1);
  EXPECT_TRUE(selected(single).empty());

  ListBoxView multi = make(With([](ListBoxSettings& s) { s.multiSelect = true; }));
  fill(multi, 5);
  multi.select(-1);
  EXPECT_EQ(selected(multi).size(), 5u);
  // Selecting every row runs no script, unlike selecting one row.
  EXPECT_TRUE(multi.takeEvents().empty());
  multi.move(1);  // five selected: nothing moves
  EXPECT_EQ(texts(multi)[0], "row 1");
  multi.deselect(-1);
  EXPECT_TRUE(selected(multi).empty());
  multi.select(1);
  multi.select(3);
  // Two rows are selected, so move does nothing and row 5 stays last.
  multi.move(5);
  EXPECT_EQ(texts(multi)[4], "row 5");
  multi.deselect(3);
  EXPECT_EQ(multi.takeEvents().size(), 3u);  // deselecting runs the script too
}

TEST_F(ListBoxTest, Sorting) {
  struct Case {
    ListBoxSort mode;
    Strings order;
  };
  // Reverse turns over the order the rows were added in (cherry … 10 becomes 10 … cherry). ByText
  // ignores case, so apple comes before Banana.
  const Case cases[] = {
      {ListBoxSort::ByText, {"09:59", "10", "9:59", "apple", "Banana", "cherry"}},
      {ListBoxSort::Reverse, {"10", "9:59", "Banana", "apple", "09:59", "cherry"}},
      {ListBoxSort::ByValue, {"cherry", "apple", "Banana", "09:59", "9:59", "10"}},
      // Neither zero-padded, 9:59 follows 10:00; the padded 09:59 sorts first.
      {ListBoxSort::ByTime, {"09:59", "10", "9:59", "cherry", "apple", "Banana"}},
  };
  for (const Case& c : cases) {
    ListBoxView v = make();
    v.addEntry("cherry", "", "1:00:00");
    v.addEntry("09:59", "", "09:59");
    v.addEntry("apple", "", "2:00:00");
    v.addEntry("Banana", "", "3:00:00");
    v.addEntry("9:59", "", "9:59");
    v.addEntry("10", "", "10:00");
    v.select(1);
    v.sort(c.mode);
    EXPECT_EQ(texts(v), c.order) << int(c.mode);
    // Every mode leaves no row selected.
    EXPECT_TRUE(selected(v).empty());
  }
  // A short time gets a leading space, and a time with hours is unchanged.
  EXPECT_EQ(TimeSortKey("1:02"), " 1:02");
  EXPECT_EQ(TimeSortKey("1:02:03"), "1:02:03");
}

TEST_F(ListBoxTest, ShuffleIsAPermutationFromTheSeed) {
  const auto shuffled = [this](uint32_t seed) {
    ListBoxView v = make();
    fill(v, 300);
    ScriptRandom random(seed);
    v.shuffle([&random] { return random.next(); });
    return texts(v);
  };
  const Strings a = shuffled(3);
  // The same seed gives the same order and another seed a different one. Sorting both lists then
  // shows that no row was lost or duplicated.
  EXPECT_EQ(a, shuffled(3));
  EXPECT_NE(a, shuffled(4));
  Strings sorted = a;
  std::sort(sorted.begin(), sorted.end());
  ListBoxView plain = make();
  fill(plain, 300);
  Strings expected = texts(plain);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);

  // Draws of 0 take the first row left each time: the order stays.
  ListBoxView v = make();
  fill(v, 4);
  v.shuffle([] { return 0; });
  EXPECT_EQ(texts(v), (Strings{"row 1", "row 2", "row 3", "row 4"}));
  v.shuffle([] { return 32767; });  // the last left each time: reversed
  EXPECT_EQ(texts(v), (Strings{"row 4", "row 3", "row 2", "row 1"}));
}

TEST_F(ListBoxTest, MouseSelection) {
  ListBoxView v = make(With([](ListBoxSettings& s) { s.multiSelect = true; }));
  fill(v, 6);
  v.mouseDown(at(v, 1), 0);
  // Shift extends from the row clicked last to the one clicked now.
  v.mouseDown(at(v, 3), kModShift);
  EXPECT_EQ(selected(v), (std::vector<size_t>{1, 2, 3}));
  // Rows newly selected each run the script, the clicked one last.
  EXPECT_EQ(v.takeEvents(), (std::vector<ListBoxEvent>{{Kind::Selection, 1, {}}, {Kind::Selection, 2, {}},
                                                       {Kind::Selection, 3, {}}}));
  // The current row is the one clicked last.
  EXPECT_EQ(v.currentRow(), 3);
  v.mouseDown(at(v, 5), kModCtrl);
  // Ctrl toggles single rows: 5 is added and 2 removed.
  v.mouseDown(at(v, 2), kModCtrl);
  EXPECT_EQ(selected(v), (std::vector<size_t>{1, 3, 5}));
  // A plain click replaces the whole selection.
  v.mouseDown(at(v, 4), 0);
  EXPECT_EQ(selected(v), std::vector<size_t>{4});
  v.takeEvents();
  // Clicking below the last row clears the selection without running a script.
  v.mouseDown({50, v.height() - 3}, 0);  // the empty space under the rows
  EXPECT_TRUE(selected(v).empty());
  EXPECT_TRUE(v.takeEvents().empty());

  v.doubleClick(at(v, 2), 0);
  const std::vector<ListBoxEvent> events = v.takeEvents();
  // The first event comes from selecting the clicked row, and the second is the double-click with
  // its row and point.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, Kind::DoubleClick);
  EXPECT_EQ(events[1].row, 2);
  EXPECT_EQ(events[1].at, at(v, 2));
  EXPECT_EQ(ScriptSlotOf(Kind::DoubleClick), 5);
  EXPECT_EQ(ScriptSlotOf(Kind::Selection), 6);
  EXPECT_EQ(ScriptSlotOf(Kind::Drop), 1);
  v.doubleClick({50, v.height() - 3}, 0);  // nothing selected: no double-click script
  EXPECT_TRUE(v.takeEvents().empty());
}

TEST_F(ListBoxTest, KeySelectionAndPaging) {
  // At 100 px high a page holds far fewer than the 50 rows, so paging and scrolling both happen.
  ListBoxView v = make(With([](ListBoxSettings& s) { s.multiSelect = true; }), 200, 100);
  fill(v, 50);
  const int64_t page = int64_t(v.visibleRows());
  ASSERT_GT(page, 3);
  v.setFocus(true);
  struct Step {
    int32_t key;
    uint32_t modifiers;
    int32_t focus;
    std::vector<size_t> selection;
  };
  const int32_t p = int32_t(page);
  // The first Down goes to row 0. Ctrl+Down moves the focus only, and Ctrl+Space toggles the
  // focused row. After the second Next the shown page starts at row p − 1, which is where Prior
  // lands.
  const Step steps[] = {
      {vk::kDown, 0, 0, {0}},
      {vk::kDown, 0, 1, {1}},
      {vk::kDown, kModShift, 2, {1, 2}},
      {vk::kDown, kModCtrl, 3, {1, 2}},
      {vk::kSpace, kModCtrl, 3, {1, 2, 3}},
      {vk::kNext, 0, p - 1, {size_t(p - 1)}},            // to the foot of the page shown
      {vk::kNext, 0, 2 * p - 2, {size_t(2 * p - 2)}},    // then a page further
      {vk::kPrior, 0, p - 1, {size_t(p - 1)}},               // to the head of the page shown
      {vk::kEnd, 0, 49, {49}},
      {vk::kHome, kModShift, 0, {}},
      {vk::kUp, 0, 0, {0}},
  };
  for (const Step& s : steps) {
    v.keyDown(s.key, s.modifiers);
    EXPECT_EQ(v.focusRow(), s.focus) << "key " << s.key;
    // Shift+Home from row 49 selects every row, so the count is checked instead of a list.
    if (s.key == vk::kHome) {
      EXPECT_EQ(selected(v).size(), 50u);
      continue;
    }
    EXPECT_EQ(selected(v), s.selection) << "key " << s.key;
    const Rect r = v.rowRect(size_t(s.focus));
    // The focused row must lie wholly inside the client area after each key.
    EXPECT_TRUE(r.top >= v.clientRect().top && r.bottom <= v.clientRect().bottom) << "focus scrolled into view";
  }

  ListBoxView single = make({}, 200, 100);
  fill(single, 3);
  // Without multi-selection Shift does not extend, so only the focused row is selected.
  single.keyDown(vk::kDown, kModShift);
  single.keyDown(vk::kDown, kModShift);
  EXPECT_EQ(selected(single), std::vector<size_t>{1});
  single.keyDown(vk::kDown, 0);
  single.keyDown(vk::kDown, 0);
  // Down stops at the last of the three rows.
  EXPECT_EQ(single.focusRow(), 2);
}

TEST_F(ListBoxTest, ScrollBarAndWheel) {
  ListBoxView v = make({}, 200, 100);
  fill(v, 100);
  ASSERT_TRUE(v.scrollBarShown());
  const Rect c = v.clientRect();
  // 8 px in from the right edge lies inside the scroll bar.
  const int32_t barX = c.right - 8;
  v.mouseDown({barX, c.bottom - 4}, 0);  // down arrow
  EXPECT_EQ(v.topRow(), 1u);
  // The scroll bar width doubles as the arrow height here, so this point is in the track just
  // above the down arrow. It scrolls by one page.
  v.mouseDown({barX, c.bottom - kListScrollBarWidth - 4}, 0);  // the track under the thumb
  EXPECT_EQ(v.topRow(), 1 + v.visibleRows());
  v.wheel(1);
  // One wheel step up scrolls three rows: 1 + visible rows becomes visible rows − 2.
  EXPECT_EQ(v.topRow(), v.visibleRows() - 2);
  v.wheel(-1000);
  // A large downward step stops at the last full page.
  EXPECT_EQ(v.topRow(), 100 - v.visibleRows());
  EXPECT_TRUE(v.takeEvents().empty());

  // Dragging the thumb to the top of the track.
  v.mouseDown({barX, c.bottom - kListScrollBarWidth - 2}, 0);
  v.mouseMove({barX, -500});
  v.mouseUp({barX, -500});
  EXPECT_EQ(v.topRow(), 0u);

  ListBoxView few = make({}, 200, 100);
  fill(few, 2);
  // Two rows fit, so no bar is shown.
  EXPECT_FALSE(few.scrollBarShown());
  ListBoxView hidden = make(With([](ListBoxSettings& s) { s.scrollBar = false; }), 200, 100);
  fill(hidden, 100);
  EXPECT_FALSE(hidden.scrollBarShown());
  const ListBoxColumns cols = hidden.columns();
  EXPECT_EQ(cols.number + cols.text + cols.time, hidden.clientRect().width() + 2);
}

TEST_F(ListBoxTest, ColumnLayout) {
  struct Case {
    ListBoxColumnInput in;
    ListBoxColumns out;
  };
  const ListBoxMetrics metrics{.dot = 10, .digit = 7, .shortTime = 40, .longTime = 60, .unknownTime = 50};
  // The number column is one digit width per digit plus the dot: 9 rows give 7 + 10 = 17, 10 rows
  // give 24, 12345 rows give 45, and no rows give 2. The time column is 50 by default and 60 with
  // the fifth input set. Text takes the rest: 200 − 17 − 50 = 133. When too narrow, text gets 0
  // and time the remainder, as in 40 − 17 = 23.
  const Case cases[] = {
      {{200, 0}, {2, 148, 50}},
      {{200, 9}, {17, 133, 50}},
      {{200, 10}, {24, 126, 50}},
      {{200, 12345}, {45, 105, 50}},
      {{200, 5, true, true}, {2, 196, 2}},
      {{200, 5, false, false, true}, {17, 123, 60}},
      {{40, 5}, {17, 0, 23}},
      {{10, 5}, {5, 0, 5}},
  };
  for (const Case& c : cases) {
    const ListBoxColumns got = LayOutColumns(metrics, c.in);
    EXPECT_EQ(got.number, c.out.number) << c.in.width << " " << c.in.rows;
    EXPECT_EQ(got.text, c.out.text) << c.in.width << " " << c.in.rows;
    EXPECT_EQ(got.time, c.out.time) << c.in.width << " " << c.in.rows;
  }
}

TEST_F(ListBoxTest, DroppedFilesNeedADotAndDrops) {
  ListBoxView v = make();
  // Drops are ignored until they are accepted.
  v.dropFiles({"/home/u/a.mp3"});
  EXPECT_TRUE(v.rows().empty());
  v.setAcceptDrops(true);
  const std::string longPath = "/m/" + std::string(5000, 'x') + ".mp3";
  v.dropFiles({"/home/u/a.mp3", "/home/u/README", longPath});
  // A name without a dot is left out, and a 5,000-character path is kept. Text and value are both
  // the full path.
  EXPECT_EQ(texts(v), (Strings{"/home/u/a.mp3", longPath}));
  EXPECT_EQ(v.rows()[0].value, "/home/u/a.mp3");
  // Dropped rows get an empty time rather than "unkn.".
  EXPECT_EQ(v.rows().time(0), "");
  // One Drop event covers the whole drop, with row −1.
  EXPECT_EQ(v.takeEvents(), (std::vector<ListBoxEvent>{{Kind::Drop, -1, {}}}));
}

class ParamHost final : public ListBoxParamHost {
 public:
  // Only "CBK_SelColor" is replaced, by "1,2,3"; anything else passes through unchanged.
  std::string resolve(std::string_view text) override { return text == "CBK_SelColor" ? "1,2,3" : std::string(text); }
  double evaluate(std::string_view e) override { return e.empty() ? 0 : std::stod(std::string(e)); }
};

TEST_F(ListBoxTest, Parameters) {
  ListBoxView v = make();
  ParamHost host;
  struct Case {
    const char* text;
    std::function<bool(const ListBoxSettings&)> holds;
  };
  // All cases are applied in turn to the same view, so the last two check that the earlier
  // background is left alone. Names ignore case and surrounding spaces. Colours are r,g,b with red
  // in the low byte: 255,128,0 gives 0x0080FF. In "300,-1" each part keeps its low byte, so 300
  // gives 0x2C and −1 gives 0xFF, and the missing blue is 0.
  const Case cases[] = {
      {"Numbers=OFF", [](const ListBoxSettings& s) { return s.hideNumbers; }},
      {"  numbers=on", [](const ListBoxSettings& s) { return !s.hideNumbers; }},
      {"Times=Off", [](const ListBoxSettings& s) { return s.hideTimes; }},
      {"Drag&Drop=ON", [](const ListBoxSettings& s) { return s.acceptDrops; }},
      {"drag&drop=off", [](const ListBoxSettings& s) { return !s.acceptDrops; }},
      {"IDTags=on", [](const ListBoxSettings& s) { return s.repaintEach; }},
      {"mpegaccurate=on", [](const ListBoxSettings& s) { return s.accurateMpeg; }},
      {"Background=255,128,0  ", [](const ListBoxSettings& s) { return s.background == 0x0080FFu; }},
      {"Text=CBK_SelColor", [](const ListBoxSettings& s) { return s.text == 0x030201u; }},
      {"text=300,-1", [](const ListBoxSettings& s) { return s.text == 0x00FF2Cu; }},
      {"Background", [](const ListBoxSettings& s) { return s.background == 0x0080FFu; }},  // no "=": nothing
      {"volume=5", [](const ListBoxSettings& s) { return s.background == 0x0080FFu; }},
  };
  for (const Case& c : cases) {
    ApplyListBoxParam(v, c.text, host);
    EXPECT_TRUE(c.holds(v.settings())) << c.text;
  }
}

TEST_F(ListBoxTest, LoadFileAddsEveryNonEmptyLine) {
  const auto dir = test::ScratchFolder("controls");
  // Lines starting with "#" are kept, the blank line is skipped, CR LF endings are removed, and
  // the last line counts even without a line end.
  std::ofstream(dir / "list.m3u", std::ios::binary) << "#EXTM3U\r\n#EXTINF:1,x\r\na.mp3\r\n\r\nb.mp3";
  // One byte over the playlist limit.
  std::ofstream(dir / "big.txt", std::ios::binary) << std::string(media::kMaxPlaylistBytes + 1, 'x');
  std::ofstream(dir / "noext", std::ios::binary) << "a\r\n";
  PathResolver resolver;
  resolver.mapDrive('D', dir.string());
  ListBoxView v = make();
  EXPECT_EQ(v.loadFile(resolver, "D:\\list.m3u"), media::ListFileStatus::Read);
  EXPECT_EQ(texts(v), (Strings{"#EXTM3U", "#EXTINF:1,x", "a.mp3", "b.mp3"}));
  EXPECT_EQ(v.loadFile(resolver, "D:\\big.txt"), media::ListFileStatus::TooBig);
  EXPECT_EQ(v.loadFile(resolver, "D:\\noext"), media::ListFileStatus::Unreadable);
  EXPECT_EQ(v.loadFile(resolver, "D:\\missing.txt"), media::ListFileStatus::Unreadable);
  // Failed loads add nothing to the four rows already there.
  EXPECT_EQ(v.rows().size(), 4u);
}

TEST_F(ListBoxTest, HundredThousandRowsOfTenThousandCharacters) {
  ListBoxView v = make(With([](ListBoxSettings& s) { s.multiSelect = true; }), 300, 200);
  const std::string wide(10'000, 'W');
  // Every thousandth row, row 0 included, is 10,000 W's, so there is no "row 0" text.
  for (int i = 0; i < 100'000; ++i) v.addEntry(i % 1000 == 0 ? wide : "row " + std::to_string(i), "", "1:00");
  Surface32 surface{300, 200, std::vector<uint32_t>(300 * 200)};
  Canvas canvas(surface);
  const auto start = std::chrono::steady_clock::now();
  v.scrollTo(99'990);
  v.paint(canvas, {0, 0});
  v.keyDown(vk::kHome, kModShift);  // selects all 100,000
  v.sort(ListBoxSort::ByText);
  v.paint(canvas, {0, 0});
  // Row 100,001 is past the end, so move does nothing.
  v.move(100'001);
  v.deleteRow(100'000);
  // The first delete removes the last row, and the second finds row 100,000 past the new end and
  // is ignored.
  v.deleteRow(100'000);
  EXPECT_EQ(v.rows().size(), 99'999u);
  EXPECT_EQ(v.rows()[0].text, "row 1");
  // Sorting ignores case, so the W rows come after every "row" text.
  EXPECT_EQ(v.rows()[99'998].text, wide);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

TEST_F(ListBoxTest, PaintingAtAnOffsetKeepsTheCanvasClipWhereItWas) {
  ListBoxView v = make({}, 40, 40);
  constexpr uint32_t kUntouched = 0xFFFF00FFu;
  Surface32 s{100, 100, std::vector<uint32_t>(100 * 100, kUntouched)};
  Canvas canvas(s);
  // The clip spans x 0..50 and y 30..100. The 40 × 40 view painted at (30, 30) covers x and y
  // 30..70.
  canvas.setClip(Region(Rect{0, 30, 50, 100}));
  v.paint(canvas, {30, 30});
  // The spare byte is masked off before comparing.
  const auto at = [&s](int32_t x, int32_t y) { return s.pixels[size_t(y) * 100 + size_t(x)] & 0xFFFFFFu; };
  EXPECT_EQ(at(35, 35), 0xFFFFFFu) << "inside the clip and the view";
  EXPECT_EQ(at(55, 35), kUntouched & 0xFFFFFFu) << "right of the clip";
  EXPECT_EQ(at(35, 75), kUntouched & 0xFFFFFFu) << "below the view";
}

// The classic look, checked by eye once: plain, framed with a selection and the focus,
// numbers and times hidden, a long text cut with "...", and a scroll bar.
TEST_F(ListBoxTest, LooksLikeTheReferences) {
  std::vector<Surface32> frames;
  const auto draw = [&frames](ListBoxView& v) {
    // Each frame leaves a 4 px margin in a fixed colour around the view, so the edges and borders
    // show.
    Surface32 s{v.width() + 8, v.height() + 8, std::vector<uint32_t>(size_t(v.width() + 8) * size_t(v.height() + 8), 0xFF336699u)};
    Canvas canvas(s);
    v.paint(canvas, {4, 4});
    frames.push_back(std::move(s));
  };
  ListBoxView plain = make({}, 180, 110);
  plain.addEntry("First song", "", "3:12");
  plain.addEntry("A title far too long to fit in its column", "", "12:01");
  plain.addText("Third");
  draw(plain);

  ListBoxView framed = make(With([](ListBoxSettings& s) { s.border = true; s.clientEdge = true; s.multiSelect = true; s.background = 0xE0FFFF; s.text = 0x800000; }), 180, 110);
  fill(framed, 12);
  framed.setFocus(true);
  framed.mouseDown(at(framed, 1), 0);
  framed.mouseDown(at(framed, 3), kModCtrl);
  draw(framed);

  ListBoxView bare = make(With([](ListBoxSettings& s) { s.staticEdge = true; s.hideNumbers = true; s.hideTimes = true; }), 180, 110);
  fill(bare, 4);
  bare.select(2);  // without the focus the selection shows grey
  draw(bare);
  // The three frames are placed side by side and compared with the stored reference picture.
  test::ExpectReference(test::SideBySide(frames), "list_box/looks.png");
}

}  // namespace
}  // namespace ksx::controls
