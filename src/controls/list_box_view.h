#pragma once
// The list box: a child view that shows rows in three columns (running number, text,
// right-aligned time) in the classic report look, drawn by our canvas. The user selects
// rows with the mouse and keys; scripts fill, sort, select and read it through the
// operations below. What the object's scripts must hear comes out as events.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/path_resolver.h"
#include "controls/list_box_layout.h"
#include "controls/list_box_rows.h"
#include "document/font_record.h"
#include "media/playlist_file.h"
#include "render/canvas.h"

namespace ksx {
class FontCache;
}

namespace ksx::controls {

// What the object asks for, copied from it when the view is made.
struct ListBoxSettings {
  bool border = false;      // a black line
  bool clientEdge = false;  // a sunken edge
  bool staticEdge = false;  // a thin sunken edge
  bool modalFrame = false;  // a raised frame
  bool scrollBar = true;    // false: the bar lies outside the object, never seen
  bool multiSelect = false;
  std::optional<FontRecord> font;  // none: the classic dialog font
  ColorRef background = 0xFFFFFF;
  ColorRef text = 0x000000;
  bool hideNumbers = false;
  bool hideTimes = false;
  bool acceptDrops = false;
  bool repaintEach = false;  // repaint after every song-list entry added
  bool accurateMpeg = false;
};

// The font of a list box without a custom one.
FontRecord ClassicListFont();

enum class ListBoxEventKind { Selection, DoubleClick, Drop };
struct ListBoxEvent {
  ListBoxEventKind kind = ListBoxEventKind::Selection;
  int32_t row = -1;  // 0-based: the row selected, or the current row
  Point at;          // double click: where, in view coordinates
  friend bool operator==(const ListBoxEvent&, const ListBoxEvent&) = default;
};
// The object's script each event runs.
int32_t ScriptSlotOf(ListBoxEventKind kind);

// The vertical scroll bar's width.
inline constexpr int32_t kListScrollBarWidth = 16;
// The selection's colours while the list has the focus, as COLORREF values.
inline constexpr ColorRef kHighlight = 0x800000;
inline constexpr ColorRef kHighlightText = 0xFFFFFF;

class ListBoxView {
 public:
  ListBoxView(FontCache& fonts, ListBoxSettings settings, int32_t width, int32_t height);

  // ---- Geometry and state ----
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void resize(int32_t width, int32_t height);
  const ListBoxSettings& settings() const { return settings_; }
  const ListBoxRows& rows() const { return rows_; }
  int32_t currentRow() const { return current_; }  // -1: none
  int32_t focusRow() const { return focus_; }
  size_t topRow() const { return top_; }
  bool hasFocus() const { return focused_; }
  int32_t rowHeight() const { return rowHeight_; }
  Rect clientRect() const;              // inside the frame
  size_t visibleRows() const;           // rows wholly shown
  bool scrollBarShown() const;
  ListBoxColumns columns() const;
  // Where row `row` is drawn now, in view coordinates (it may lie outside the client).
  Rect rowRect(size_t row) const;
  // The row under a point, none over empty space or the scroll bar.
  std::optional<size_t> rowAt(Point p) const;

  // ---- Operations scripts reach ----
  void addText(std::string_view text);  // time "unkn.", no value
  void addEntry(std::string_view text, std::string_view value, std::string_view time);
  // Each piece of `s` followed by `separator`; empty pieces and the text after the
  // last separator are not added.
  void addSplit(std::string_view s, char separator);
  // "<List>N": song-list entry N alone (N >= 1), or all of them, each shown as its
  // file name without extension. `afterEach` runs after every row when the list
  // repaints each entry.
  void addSongList(const std::vector<std::string>& entries, int64_t number, const std::function<void()>& afterEach = {});
  // Every non-empty line of a file as a text row, whatever its form. The path needs a
  // "."; what was read is returned, so that the caller can say a file was too big.
  media::ListFileStatus loadFile(const PathResolver& resolver, std::string_view documentPath);
  // -1 clears; 1..rows removes that row; anything else nothing.
  void deleteRow(int64_t number);
  // -1: every row (selecting all only in a multi-select list), silently; 1..rows:
  // that row, shown, and one Selection event when its state changed.
  void select(int64_t number);
  void deselect(int64_t number);
  // With exactly one row selected, exchanges it with row `number` (1..rows).
  void move(int64_t number);
  void sort(ListBoxSort mode);
  void shuffle(const std::function<int32_t()>& random);
  // Values of the rows (selected ones only if asked) each followed by `separator`, their
  // numbers as "%d%c", and how many.
  struct Values {
    std::string values;
    std::string numbers;
    int32_t count = 0;
  };
  Values values(char separator, bool selectedOnly) const;
  // The values as they reach the song list: joined by "#" and split there again.
  std::vector<std::string> valuesForSongList(bool selectedOnly) const;

  void setColours(ColorRef background, ColorRef text);
  void setHideNumbers(bool on);
  void setHideTimes(bool on);
  void setAcceptDrops(bool on) { settings_.acceptDrops = on; }
  void setRepaintEach(bool on) { settings_.repaintEach = on; }
  void setAccurateMpeg(bool on) { settings_.accurateMpeg = on; }

  // ---- The user (view coordinates) ----
  void mouseDown(Point p, uint32_t modifiers);
  void mouseMove(Point p);
  void mouseUp(Point p);
  void doubleClick(Point p, uint32_t modifiers);
  void wheel(int32_t notches);  // positive: towards the top
  void keyDown(int32_t virtualKey, uint32_t modifiers);
  void setFocus(bool focused);
  // Files dropped from the desktop: those with a "." become rows, then a Drop event.
  void dropFiles(const std::vector<std::string>& paths);
  std::vector<ListBoxEvent> takeEvents();

  // ---- Scrolling ----
  void scrollTo(int64_t topRow);
  void ensureVisible(size_t row);

  // ---- Drawing ----
  // Draws the whole view with its top-left at `at` (canvas coordinates).
  void paint(Canvas& canvas, Point at);
  // Whether anything changed that the screen does not show yet.
  bool needsPaint() const { return dirty_; }

 private:
  enum class BarPart { None, Up, Down, PageUp, PageDown, Thumb };
  struct Thumb {
    int32_t top = 0;
    int32_t height = 0;
  };
  Rect scrollBarRect() const;
  Thumb thumb() const;
  BarPart barPartAt(Point p) const;
  size_t maxTop() const;
  void changed() { dirty_ = true; }
  // A user's change of selection: `apply` changes it, then every row it newly selected
  // is reported, the focused one last.
  void userSelect(const std::function<void()>& apply);
  void clickRow(std::optional<size_t> row, uint32_t modifiers);
  void moveFocus(int64_t row, uint32_t modifiers);
  void scriptSelect(int64_t number, bool on);
  void paintRows(Canvas& canvas, const Rect& client);
  void paintScrollBar(Canvas& canvas);
  void paintFrame(Canvas& canvas);

  const Font& font_;
  ListBoxSettings settings_;
  ListBoxMetrics metrics_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t rowHeight_ = 1;
  ListBoxRows rows_;
  size_t top_ = 0;
  int32_t current_ = -1;
  int32_t focus_ = -1;
  int32_t anchor_ = -1;
  bool focused_ = false;
  bool dirty_ = true;
  std::optional<int32_t> dragOffset_;  // while the thumb is dragged: the grip within it
  std::vector<ListBoxEvent> events_;
};

}  // namespace ksx::controls
