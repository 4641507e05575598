// Commands that show, hide, move, reorder and fill objects, and the animated-picture
// and deletion commands.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "base/ansi.h"
#include "base/numbers.h"
#include "document/object_operations.h"
#include "document/page_manager.h"
#include "script/command_dispatch.h"
#include "script/commands.h"
#include "script/evaluator_host.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// Invert hides a visible target and shows a hidden one, judged by hidden == 0 before any change.
enum class Visibility { Hide, Show, Invert };

int32_t Truncated(double value) { return SaturateTo<int32_t>(value); }

// Unites the object's rect into area and, for a group, recurses into each member the page can
// find. Unfound members are skipped, and the visited set counts a shared member once and stops a
// group that contains itself, directly or through another group, from recursing forever.
void AddArea(const Page& page, const PageObject& object, Rect& area, std::set<const PageObject*>& visited) {
  if (!visited.insert(&object).second) return;
  area = area.unite(object.rect);
  if (object.kind != ObjectKind::Group) return;
  for (const std::string& member : object.members) {
    if (const PageObject* found = page.find(member, false)) AddArea(page, *found, area, visited);
  }
}

// The page that holds the target: group members are found there, and fades run there.
Page* TargetPage(CommandContext& c) {
  // Without a page manager or a target object the result is null, and every caller then returns
  // Continue and changes nothing.
  CPageManager* pages = c.engine.host().pageManager();
  return pages && c.object ? pages->PageOf(c.object) : nullptr;
}

// Still on that page, after messages were handled and scripts ran.
bool StillOn(ScriptHost& host, const Page* page, const PageObject* object) {
  CPageManager* pages = host.pageManager();
  // The object counts as gone when there is no page manager or when it now belongs to another
  // page.
  if (!pages || page != pages->PageOf(object)) return false;
  // A null page matching a null PageOf result still counts as gone.
  return page != nullptr;
}

CommandResult SetVisibility(CommandContext& c, Visibility change) {
  Page* page = TargetPage(c);
  if (!page) return CommandResult::Continue;
  ScriptHost& host = c.engine.host();
  PageObject& object = *c.object;
  // Read before SetHidden so that Invert and the edit-box focus below see the old state.
  const bool wasVisible = object.hidden == 0;
  const bool hide = change == Visibility::Hide || (change == Visibility::Invert && wasVisible);
  SetHidden(host.pageHost(), *page, object, hide, false);
  // Hide and Invert grow the dirty area by 2 on each side; Show marks only the object's area.
  c.addDirty(ObjectArea(*page, object).inflate(change == Visibility::Show ? 0 : 2));
  // Focus moves only when Show targets an edit box that was already visible and sits on the
  // current page.
  if (change == Visibility::Show && wasVisible && object.kind == ObjectKind::EditBox &&
      page == host.pageManager()->currentPage) {
    host.focusEditBox(object);
  }
  return CommandResult::Continue;
}

// Moves the target (a group carries its members) and marks both places dirty.
void MoveTarget(CommandContext& c, Page& page, PageObject& object, int32_t x, int32_t y) {
  // Taken before the move so that the vacated place is repainted together with the new one.
  const Rect before = ObjectArea(page, object);
  MoveObjectTo(c.engine.host().pageHost(), page, object, x, y);
  c.addDirty(before.unite(ObjectArea(page, object)));
}

CommandResult MoveObject(CommandContext& c) {
  Page* page = TargetPage(c);
  if (!page || c.statement.text.empty()) return CommandResult::Continue;
  const std::vector<std::string> parts = c.list(4);
  // Two parts only move the object; four parts also set its size. A list of one or three parts
  // does nothing.
  if (parts.size() != 2 && parts.size() != 4) return CommandResult::Continue;
  PageObject& object = *c.object;
  const int32_t x = Truncated(c.numberOf(parts[0]));
  const int32_t y = Truncated(c.numberOf(parts[1]));
  if (parts.size() == 2) {
    MoveTarget(c, *page, object, x, y);
    return CommandResult::Continue;
  }
  const int64_t width = Truncated(c.numberOf(parts[2]));
  const int64_t height = Truncated(c.numberOf(parts[3]));
  const Rect before = ObjectArea(*page, object);
  MoveObjectTo(c.engine.host().pageHost(), *page, object, x, y);
  // Computed in 64 bits and then saturated, so an x near the int32 limit plus a width cannot wrap
  // around.
  object.rect.right = SaturateTo<int32_t>(int64_t(x) + width);
  object.rect.bottom = SaturateTo<int32_t>(int64_t(y) + height);
  // Hosted windows are moved again after the resize; groups are skipped here.
  if (PageHost* host = c.engine.host().pageHost(); host && object.kind != ObjectKind::Group) {
    host->moveHostedWindows(*page, object);
  }
  c.addDirty(before.unite(ObjectArea(*page, object)));
  return CommandResult::Continue;
}

// How far along an animated move is at step i of n.
int64_t Progress(std::string_view mode, int64_t i, int64_t steps) {
  const double angle = double(i) * std::numbers::pi / (2.0 * double(steps));
  if (mode == "EASYTO") return int64_t(double(steps) * std::sin(angle));
  if (mode == "EASYFROM") return int64_t(double(steps) - double(steps) * std::cos(angle));
  return i;
}

CommandResult MoveTo(CommandContext& c) {
  Page* page = TargetPage(c);
  if (!page || c.statement.text.empty()) return CommandResult::Continue;
  const std::vector<std::string> parts = c.list(4);
  if (parts.size() < 2) return CommandResult::Continue;
  ScriptHost& host = c.engine.host();
  PageObject* object = c.object;
  const int64_t x = Truncated(c.numberOf(parts[0]));
  const int64_t y = Truncated(c.numberOf(parts[1]));
  // A step count of 0 becomes 100, which also keeps Progress and along from dividing by zero; a
  // negative count skips the loop, so only the final move is made.
  int64_t steps = parts.size() > 2 ? Truncated(c.numberOf(parts[2])) : 0;
  if (steps == 0) steps = 100;
  // The mode is trimmed and upper-cased, so "easyto" works; a missing or unknown mode moves
  // linearly.
  const std::string mode = parts.size() > 3 ? AnsiUpper(Trim(parts[3])) : std::string();
  // The start is read once, so each step is interpolated from the origin rather than from the
  // previous step.
  const int64_t x0 = object->rect.left, y0 = object->rect.top;
  for (int64_t i = 1; i <= steps; ++i) {
    const int64_t p = Progress(mode, i, steps);
    // 128 bits: a step count and a distance at the ends of their ranges still multiply.
    const auto along = [&](int64_t from, int64_t to) {
      // Example: from 0, to 200, p 35, steps 100 gives 0 + 35*200/100 = 70.
      return SaturateTo<int32_t>(int64_t(from + __int128(p) * (to - from) / steps));
    };
    MoveTarget(c, *page, *object, along(x0, x), along(y0, y));
    // Repainting and then pumping messages for 6 between steps shows the motion; a pump result
    // other than Continue, or a stop request, ends the whole run.
    c.engine.invalidateDirty(1);
    const PumpResult pumped = host.pumpFor(6);
    if (pumped != PumpResult::Continue || c.engine.stopRequested()) return CommandResult::EndRun;
    // Scripts that ran meanwhile may have deleted it: then there is nothing left to move.
    if (!StillOn(host, page, object)) return CommandResult::Continue;
  }
  // The final move lands exactly on the target even when truncation in Progress left the last step
  // short of it.
  MoveTarget(c, *page, *object, SaturateTo<int32_t>(x), SaturateTo<int32_t>(y));
  c.engine.invalidateDirty(1);
  return CommandResult::Continue;
}

CommandResult ReorderObject(CommandContext& c) {
  // Works on the current page rather than on the target's page.
  if (!c.object || c.statement.text.empty()) return CommandResult::Continue;
  CPageManager* pages = c.engine.host().pageManager();
  if (!pages || !pages->currentPage) return CommandResult::Continue;
  Page& page = *pages->currentPage;
  // Only the first word counts and matching ignores case; an unknown word returns before anything
  // is marked dirty.
  const std::string word = c.list(1).front();
  if (AnsiEqualsIgnoreCase(word, "FRONT")) {
    BringToFront(page, *c.object);
  } else if (AnsiEqualsIgnoreCase(word, "BACK")) {
    SendToBack(page, *c.object);
  } else if (AnsiEqualsIgnoreCase(word, "FORWARD")) {
    MoveForward(page, *c.object);
  } else if (AnsiEqualsIgnoreCase(word, "BACKWARD")) {
    MoveBackward(page, *c.object);
  } else {
    return CommandResult::Continue;
  }
  // Only the object's own rect is marked, not the area of its group members.
  c.addDirty(c.object->rect);
  if (PageHost* host = c.engine.host().pageHost()) host->moveHostedWindows(page, *c.object);
  return CommandResult::Continue;
}

// An edit box whose text a script set writes it into its bound variables.
void UpdateEditBox(CommandContext& c, PageObject& box, const std::string& text) {
  c.engine.host().editTextChanged(box);
  VariableStore& variables = c.engine.evaluator().variables();
  // The text goes to the variable named by actionTarget. actionParameters receives it as an
  // integer when option3 is 1, or as a real when option3 is 2; other values leave that variable
  // unchanged.
  if (!box.actionTarget.empty()) variables.setText(box.actionTarget, text);
  if (box.actionParameters.empty()) return;
  if (box.option3 == 1) variables.setNumber(box.actionParameters, double(TextToInteger(text)));
  if (box.option3 == 2) variables.setNumber(box.actionParameters, TextToDouble(text));
}

CommandResult DisplayValue(CommandContext& c) {
  if (!c.object) return CommandResult::Continue;
  const VariableStore& variables = c.engine.evaluator().variables();
  // When the argument names a text variable, its text is shown; otherwise the argument is
  // evaluated and the number is formatted.
  const std::string value = NamesTextVariable(variables, c.statement.text) ? c.text() : FormatNumber(c.number());
  PageObject& object = *c.object;
  object.caption = value;
  if (object.kind == ObjectKind::EditBox) UpdateEditBox(c, object, value);
  Rect area = object.rect;
  // The repaint area reaches 200 to the right of the object and goes straight to host.invalidate
  // instead of the command's dirty area.
  area.right = SaturateTo<int32_t>(int64_t(area.right) + 200);
  c.engine.host().invalidate(area, true);
  return CommandResult::Continue;
}

// The text a LoadText source stands for.
std::string LoadTextSource(CommandContext& c) {
  const VariableStore& variables = c.engine.evaluator().variables();
  ScriptHost& host = c.engine.host();
  std::string_view raw = c.statement.text;
  bool literal = false, file = false;
  // The FILE: and STRING: prefixes are case-sensitive and are checked on the raw text, before any
  // variable is resolved.
  if (raw.starts_with("FILE:")) {
    raw.remove_prefix(5);
    file = true;
  } else if (raw.starts_with("STRING:")) {
    raw.remove_prefix(7);
    literal = true;
  }
  // The text is resolved, path-expanded, and then resolved once more.
  const std::string source = variables.resolveTextArgument(host.expandPath(variables.resolveTextArgument(raw)));
  // Without a prefix, a source shaped like "C:\..." (a character, a colon, a backslash) is read as
  // a file; STRING: stops that.
  file = !literal && (file || (source.size() >= 3 && source[1] == ':' && source[2] == '\\'));
  if (file) {
    std::optional<std::string> content = host.readTextFile(source);
    // A file that cannot be read yields the path itself as the text.
    return content ? std::move(*content) : source;
  }
  const bool append = source.starts_with("<List+>");
  // <List+> is tested first because <List> is not its prefix; the numbers 7 and 6 are the lengths
  // of the two tags.
  if (!append && !source.starts_with("<List>")) return source;
  const std::string_view index = std::string_view(source).substr(append ? 7 : 6);
  EvaluatorHost* owner = c.engine.evaluator().owner();
  const std::optional<std::string> item =
      owner ? owner->songListItem(int64_t(c.numberOf(index))) : std::optional<std::string>();
  // With no evaluator owner, or no item at that index, the text is empty.
  if (!item) return {};
  if (!append) return *item;
  // <List+> appends the item after the target's current caption: caption "a" and item "b" give
  // "a\r\nb".
  return (c.object ? c.object->caption : std::string()) + "\r\n" + *item;
}

CommandResult LoadText(CommandContext& c) {
  // Needs a source text and either a target object or a name to store into.
  if (c.statement.text.empty() || (!c.object && c.objectName.empty())) return CommandResult::Continue;
  std::string text = LoadTextSource(c);
  if (!c.object) {
    VariableStore& variables = c.engine.evaluator().variables();
    const std::string& name = c.objectName;
    // With no object the name is a text variable; a name containing "$[" or "]$" is normalised
    // before being set.
    const bool indexed = name.find("$[") != std::string::npos || name.find("]$") != std::string::npos;
    variables.setText(indexed ? variables.normalizeName(name) : name, text);
    return CommandResult::Continue;
  }
  PageObject& object = *c.object;
  object.caption = text;
  // Drops the paragraph's run data so that nothing built from the old caption is kept.
  if (object.kind == ObjectKind::Paragraph) object.run.paragraph.reset();
  if (object.kind == ObjectKind::EditBox) UpdateEditBox(c, object, text);
  c.addDirty(object.rect);
  return CommandResult::Continue;
}

PageObject* Animation(CommandContext& c) {
  // The animation commands act only on an AnimatedGif target and ignore any other.
  return c.object && c.object->kind == ObjectKind::AnimatedGif ? c.object : nullptr;
}

}  // namespace

// The union of the object's rect with those of its group members, gathered recursively by AddArea.
Rect ObjectArea(const Page& page, const PageObject& object) {
  Rect area;
  std::set<const PageObject*> visited;
  AddArea(page, object, area, visited);
  return area;
}

void RegisterObjectCommands(CommandDispatch& d) {
  d.add("Hide", [](CommandContext& c) { return SetVisibility(c, Visibility::Hide); });
  d.add("Show", [](CommandContext& c) { return SetVisibility(c, Visibility::Show); });
  d.add("Invert", [](CommandContext& c) { return SetVisibility(c, Visibility::Invert); });
  d.add("MoveObject", MoveObject);
  d.add("MoveTo", MoveTo);
  d.add("ReorderObject", ReorderObject);
  d.add("DisplayValue", DisplayValue);
  d.add("LoadText", LoadText);
  d.add("AGifPlay", [](CommandContext& c) {
    if (PageObject* animation = Animation(c)) c.engine.host().playAnimation(*animation);
    return CommandResult::Continue;
  });
  d.add("AGifStop", [](CommandContext& c) {
    if (PageObject* animation = Animation(c)) c.engine.host().stopAnimation(*animation);
    return CommandResult::Continue;
  });
  d.add("AGifReset", [](CommandContext& c) {
    if (PageObject* animation = Animation(c)) {
      // Reset clears param2 and repaints; it does not call stopAnimation.
      animation->param2 = 0;
      c.addDirty(animation->rect);
    }
    return CommandResult::Continue;
  });
  // The object stays usable until the window next handles its messages.
  d.add("DeleteObject", [](CommandContext& c) {
    if (c.object) c.engine.host().deleteObjectLater(*c.object);
    return CommandResult::Continue;
  });
}

}  // namespace ksx
