// The Create... commands: scripts put new shapes, hot spots, texts, buttons, paragraphs
// and script objects on a page, and learn the unique name each one got.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/player_commands.h"
#include "app/player_context.h"
#include "base/numbers.h"
#include "document/document.h"
#include "document/object_operations.h"
#include "render/font_change.h"
#include "script/commands.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// The second argument cut into its parts: the name variable, then numbers, with a text
// at the place the command keeps it.
class Parts {
 public:
  // The statement's text is split once here, and every later lookup reads these stored parts.
  Parts(CommandContext& c, size_t textAt) : c_(c), parts_(SplitList(c.statement.text, 8)), textAt_(textAt) {}

  // An empty part counts as missing, so in "v,,20" the x falls back to its default rather than
  // evaluating an empty expression.
  const std::string* at(size_t i) const { return i < parts_.size() && !parts_[i].empty() ? &parts_[i] : nullptr; }
  // Evaluates the part and saturates it to the int32 range. The result is widened to int64 so
  // callers can add a width to an x without overflow.
  int64_t number(size_t i, int32_t fallback) const {
    const std::string* part = at(i);
    return part ? SaturateTo<int32_t>(c_.numberOf(*part)) : fallback;
  }
  // Colour parts clamp rather than wrap: 300 gives 255 and -5 gives 0.
  uint8_t colourPart(size_t i, uint8_t fallback) const { return uint8_t(std::clamp<int64_t>(number(i, fallback), 0, 255)); }
  // A text part is resolved through the variable store; a missing or empty part gives the
  // command's default caption.
  std::string text(std::string_view fallback) const {
    const std::string* part = at(textAt_);
    return part ? c_.engine.evaluator().variables().resolveTextArgument(*part) : std::string(fallback);
  }
  // A colour with no parts given is red, because red defaults to 255 and green and blue default to
  // 0.
  uint32_t colour(size_t from) const { return Rgb(colourPart(from, 255), colourPart(from + 1, 0), colourPart(from + 2, 0)); }

  // The rectangle at parts from..from+3 (x, y, width, height), corners swapped where a
  // side is negative.
  Rect normalised(size_t from, int32_t width, int32_t height) const {
    // For example, x=10 with width -30 becomes x=-20 with width 30, so the rectangle spans -20 to
    // 10.
    int64_t x = number(from, 0), y = number(from + 1, 0);
    int64_t w = number(from + 2, width), h = number(from + 3, height);
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    return Corners(x, y, x + w, y + h);
  }
  // The sum of two int32 values can leave the int32 range, so each corner is saturated on its own.
  static Rect Corners(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return {SaturateTo<int32_t>(x1), SaturateTo<int32_t>(y1), SaturateTo<int32_t>(x2), SaturateTo<int32_t>(y2)};
  }

 private:
  CommandContext& c_;
  std::vector<std::string> parts_;
  size_t textAt_;
};

// Where the object goes and the name it asks for: "Page::name" names another page.
struct Target {
  Page* page;
  std::string name;
};
Target TargetOf(CommandContext& c, PlayerContext& p) {
  // Searching from index 1 means a name that starts with "::" is not split at that point.
  const size_t colons = c.objectName.find("::", 1);
  // Without "::" the object goes on the current page under its whole name. With it, the object
  // goes on c.namedPage, which may be null, under the part after the colons.
  if (colons == std::string::npos) return {p.doc.pages.currentPage, c.objectName};
  return {c.namedPage, c.objectName.substr(colons + 2)};
}

using Make = PageObject& (*)(CommandContext& c, PlayerContext& p, Page& page, const Parts& parts, const std::string& name);

struct CreateCommand {
  std::string_view name;
  size_t textAt;  // the part that holds a text, or none
  Make make;
};

// This is the text position for commands that have no text part; none of those commands calls
// text(), so it is never read.
constexpr size_t kNoText = 8;

PageObject& MakeRectangle(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  return CreateRectangle(page, parts.normalised(1, 50, 50), parts.colour(5), name);
}

PageObject& MakeCircle(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  return CreateCircle(page, parts.normalised(1, 50, 50), parts.colour(5), name);
}

PageObject& MakeLine(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  const int64_t x = parts.number(1, 0), y = parts.number(2, 0);
  // CreateLine reads parts 3 and 4 as width and height, and negative sizes are kept. For example,
  // "v,10,10,-5,20" draws from (10,10) to (5,30).
  const Rect r = Parts::Corners(x, y, x + parts.number(3, 50), y + parts.number(4, 50));
  return CreateLine(page, r.left, r.top, r.right, r.bottom, parts.colour(5), name);
}

PageObject& MakeLineAB(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  // CreateLineAB reads parts 3 and 4 as the second end point itself. Each value is already within
  // the int32 range, so the casts keep it unchanged.
  const int32_t x1 = int32_t(parts.number(1, 0)), y1 = int32_t(parts.number(2, 0));
  return CreateLine(page, x1, y1, int32_t(parts.number(3, 50)), int32_t(parts.number(4, 50)), parts.colour(5), name);
}

PageObject& MakeHotSpot(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  return CreateHotSpot(page, parts.normalised(1, 50, 50), name);
}

PageObject& MakeText(CommandContext&, PlayerContext& p, Page& page, const Parts& parts, const std::string& name) {
  PageObject& text = CreateText(page, int32_t(parts.number(1, 0)), int32_t(parts.number(2, 0)), parts.text("Text"),
                                name, nullptr);
  // The new text is measured by drawing it with the player's fonts and the document's page width,
  // before its area is marked dirty.
  MeasureByDrawing(text, p.fonts, p.doc.settings.pageWidth);
  return text;
}

PageObject& MakeTextButton(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  const Rect rect = parts.normalised(1, 80, 25);
  // CreateTextButton gets only the corner, so the whole rectangle is set afterwards to make the
  // requested size, or the default 80 by 25, win.
  PageObject& button = CreateTextButton(page, rect.left, rect.top, parts.text("Button"), name);
  button.rect = rect;
  return button;
}

PageObject& MakeParagraph(CommandContext&, PlayerContext&, Page& page, const Parts& parts, const std::string& name) {
  return CreateParagraph(page, parts.normalised(1, 80, 80), parts.text("Paragraph"), name);
}

// A script object ignores every part except the name variable and is placed at 0,0.
PageObject& MakeScript(CommandContext&, PlayerContext&, Page& page, const Parts&, const std::string& name) {
  return CreateScriptObject(page, 0, 0, name);
}

constexpr CreateCommand kCommands[] = {
    {"CreateCircle", kNoText, MakeCircle},
    {"CreateRectangle", kNoText, MakeRectangle},
    {"CreateLine", kNoText, MakeLine},
    {"CreateLineAB", kNoText, MakeLineAB},
    {"CreateHotSpot", kNoText, MakeHotSpot},
    {"CreateText", 3, MakeText},
    {"CreateTextButton", 5, MakeTextButton},
    {"CreateParagraph", 5, MakeParagraph},
    {"CreateScript", kNoText, MakeScript},
};

// Does nothing when the target page is null. Otherwise it makes the object and writes the object's
// final name to the variable named in part 0. It then marks the object's area dirty.
CommandResult Create(CommandContext& c, PlayerContext& p, const CreateCommand& command) {
  const Target target = TargetOf(c, p);
  if (!target.page) return CommandResult::Continue;
  const Parts parts(c, command.textAt);
  const PageObject& object = command.make(c, p, *target.page, parts, target.name);
  if (const std::string* variable = parts.at(0)) {
    VariableStore& variables = c.engine.evaluator().variables();
    variables.setText(variables.normalizeName(*variable), object.name);
  }
  c.addDirty(OrderedRect(object));
  return CommandResult::Continue;
}

}  // namespace

void RegisterCreateCommands(CommandDispatch& dispatch, PlayerContext& player) {
  // kCommands has static storage, so the captured row reference stays valid. The player context,
  // however, must outlive the dispatch.
  for (const CreateCommand& command : kCommands)
    dispatch.add(command.name, [&player, &command](CommandContext& c) { return Create(c, player, command); });
}

}  // namespace ksx
