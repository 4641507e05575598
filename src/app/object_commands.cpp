// Commands that show, hide, move, reorder and fill objects, and the animated-picture
// and deletion commands.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "app/object_life.h"
#include "app/page_change.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "app/window_interaction.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "codecs/gif_decoder.h"
#include "document/document.h"
#include "document/object_fields/animated_gif_fields.h"
#include "document/object_operations.h"
#include "render/animated_gif_draw.h"
#include "script/commands.h"
#include "script/evaluator_host.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// Invert hides a visible object and shows a hidden one.
enum class Visibility { Hide, Show, Invert };

// Script numbers become int32_t coordinates through SaturateTo.
int32_t Truncated(double value) { return SaturateTo<int32_t>(value); }

// The page that holds the target: group members are found there, and fades run there.
Page* TargetPage(CommandContext& c, PlayerContext& p) { return c.object ? p.doc.pages.PageOf(c.object) : nullptr; }

// Still on that page, after messages were handled and scripts ran.
bool StillOn(PlayerContext& p, const Page* page, const PageObject* object) {
  // False when no page was found, or when the object now belongs to another page or to none.
  return page && page == p.doc.pages.PageOf(object);
}

template <Visibility change>
CommandResult SetVisibility(CommandContext& c, PlayerContext& p) {
  // Without a target on some page the command does nothing.
  Page* page = TargetPage(c, p);
  if (!page) return CommandResult::Continue;
  PageObject& object = *c.object;
  const bool wasVisible = object.hidden == 0;
  // Example: Invert on a visible object hides it; Invert on a hidden one shows it, as Show would.
  const bool hide = change == Visibility::Hide || (change == Visibility::Invert && wasVisible);
  SetHidden(&p.pageChange, *page, object, hide, false);
  // Hiding or inverting marks the object's area grown by 2 px on each side as dirty; showing marks
  // only the area itself.
  c.addDirty(ObjectArea(*page, object).inflate(change == Visibility::Show ? 0 : 2));
  // Only showing an object that was already visible, on the current page, refocuses it, and only
  // for kinds whose row asks for it; among the kinds listed, that is the edit box.
  if (change == Visibility::Show && wasVisible && TakesFocusWhenShownAgain(object.kind) &&
      page == p.doc.pages.currentPage) {
    p.interaction.focusEditBox(*page, object);
  }
  return CommandResult::Continue;
}

// Moves the target (a group carries its members) and marks both places dirty.
void MoveTarget(CommandContext& c, PlayerContext& p, Page& page, PageObject& object, int32_t x, int32_t y) {
  // The area is taken before the move, so the old place is repainted along with the new one.
  const Rect before = ObjectArea(page, object);
  MoveObjectTo(&p.pageChange, page, object, x, y);
  c.addDirty(before.unite(ObjectArea(page, object)));
}

CommandResult MoveObject(CommandContext& c, PlayerContext& p) {
  Page* page = TargetPage(c, p);
  if (!page || c.statement.text.empty()) return CommandResult::Continue;
  // Two parts move the object; four also resize it. Any other count does nothing.
  const std::vector<std::string> parts = c.list(4);
  if (parts.size() != 2 && parts.size() != 4) return CommandResult::Continue;
  PageObject& object = *c.object;
  const int32_t x = Truncated(c.numberOf(parts[0]));
  const int32_t y = Truncated(c.numberOf(parts[1]));
  if (parts.size() == 2) {
    MoveTarget(c, p, *page, object, x, y);
    return CommandResult::Continue;
  }
  // The width and height count from the new top-left. Example: x 100 and width 50 give right 150,
  // summed in 64 bits and clamped to int32_t.
  const int64_t width = Truncated(c.numberOf(parts[2]));
  const int64_t height = Truncated(c.numberOf(parts[3]));
  const Rect before = ObjectArea(*page, object);
  MoveObjectTo(&p.pageChange, *page, object, x, y);
  object.rect.right = SaturateTo<int32_t>(int64_t(x) + width);
  object.rect.bottom = SaturateTo<int32_t>(int64_t(y) + height);
  // A group's members were carried by MoveObjectTo; only non-group objects have their hosted
  // windows moved again after the resize.
  if (object.kind != ObjectKind::Group) p.pageChange.moveHostedWindows(*page, object);
  c.addDirty(before.unite(ObjectArea(*page, object)));
  return CommandResult::Continue;
}

// How far along an animated move is at step i of n.
int64_t Progress(std::string_view mode, int64_t i, int64_t steps) {
  // The angle runs from 0 at i = 0 to pi/2 at i = steps. Example with 100 steps at i = 50: EASYTO
  // gives 70 (100 sin 45°), EASYFROM gives 29, and any other mode gives 50.
  const double angle = double(i) * std::numbers::pi / (2.0 * double(steps));
  if (mode == "EASYTO") return int64_t(double(steps) * std::sin(angle));
  if (mode == "EASYFROM") return int64_t(double(steps) - double(steps) * std::cos(angle));
  return i;
}

// Parts are x, y, an optional step count and an optional mode, matched in upper case after
// trimming.
CommandResult MoveTo(CommandContext& c, PlayerContext& p) {
  Page* page = TargetPage(c, p);
  if (!page || c.statement.text.empty()) return CommandResult::Continue;
  const std::vector<std::string> parts = c.list(4);
  if (parts.size() < 2) return CommandResult::Continue;
  PageObject* object = c.object;
  const int64_t x = Truncated(c.numberOf(parts[0]));
  const int64_t y = Truncated(c.numberOf(parts[1]));
  int64_t steps = parts.size() > 2 ? Truncated(c.numberOf(parts[2])) : 0;
  // A count of 0 means 100 steps. A negative count runs no steps, so the object jumps straight to
  // the end.
  if (steps == 0) steps = 100;
  const std::string mode = parts.size() > 3 ? AnsiUpper(Trim(parts[3])) : std::string();
  // Each step counts from the starting top-left, not from the previous step's position.
  const int64_t x0 = object->rect.left, y0 = object->rect.top;
  for (int64_t i = 1; i <= steps; ++i) {
    const int64_t done = Progress(mode, i, steps);
    // 128 bits: a step count and a distance at the ends of their ranges still multiply.
    const auto along = [&](int64_t from, int64_t to) {
      // Example: from 0 to 200 over 100 steps with done 50 gives 0 + 50 * 200 / 100 = 100.
      return SaturateTo<int32_t>(int64_t(from + __int128(done) * (to - from) / steps));
    };
    MoveTarget(c, p, *page, *object, along(x0, x), along(y0, y));
    // Each step is repainted and then messages are pumped, so the movement shows and other scripts
    // run. Any pump result other than Continue, or a stop request, ends the whole script run.
    c.engine.invalidateDirty(1);
    const PumpResult pumped = p.scripts.pumpFor(6);
    if (pumped != PumpResult::Continue || c.engine.stopRequested()) return CommandResult::EndRun;
    // Scripts that ran meanwhile may have deleted it: then there is nothing left to move.
    if (!StillOn(p, page, object)) return CommandResult::Continue;
  }
  // The last move lands exactly on the target, whatever Progress gave on the final step.
  MoveTarget(c, p, *page, *object, SaturateTo<int32_t>(x), SaturateTo<int32_t>(y));
  c.engine.invalidateDirty(1);
  return CommandResult::Continue;
}

CommandResult ReorderObject(CommandContext& c, PlayerContext& p) {
  // Reordering always acts on the current page, not on the page found for the target.
  if (!c.object || c.statement.text.empty() || !p.doc.pages.currentPage) return CommandResult::Continue;
  Page& page = *p.doc.pages.currentPage;
  // An unknown word leaves the order unchanged and marks nothing dirty.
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
  c.addDirty(c.object->rect);
  p.pageChange.moveHostedWindows(page, *c.object);
  return CommandResult::Continue;
}

CommandResult DisplayValue(CommandContext& c, PlayerContext& p) {
  if (!c.object) return CommandResult::Continue;
  const VariableStore& variables = c.engine.evaluator().variables();
  // A statement naming a text variable shows its text; anything else is evaluated as a number and
  // formatted.
  const std::string value = NamesTextVariable(variables, c.statement.text) ? c.text() : FormatNumber(c.number());
  PageObject& object = *c.object;
  object.caption = value;
  ValueDisplayedIn(p, object, value);
  Rect area = object.rect;
  // The repainted area reaches 200 px past the object's right edge, clamped to int32_t.
  area.right = SaturateTo<int32_t>(int64_t(area.right) + 200);
  c.engine.host().invalidate(area, true);
  return CommandResult::Continue;
}

// The text a LoadText source stands for.
std::string LoadTextSource(CommandContext& c, PlayerContext& p) {
  const VariableStore& variables = c.engine.evaluator().variables();
  std::string_view raw = c.statement.text;
  bool literal = false, file = false;
  // "FILE:" forces reading a file and "STRING:" forces the literal text; the prefix is dropped
  // before resolving.
  if (raw.starts_with("FILE:")) {
    raw.remove_prefix(5);
    file = true;
  } else if (raw.starts_with("STRING:")) {
    raw.remove_prefix(7);
    literal = true;
  }
  // The argument is resolved, path-expanded, then resolved again.
  const std::string source = variables.resolveTextArgument(p.app.expandPath(variables.resolveTextArgument(raw)));
  // Without a prefix, a source beginning with a drive letter, colon and backslash, such as
  // C:\notes.txt, is read as a file.
  file = !literal && (file || (source.size() >= 3 && source[1] == ':' && source[2] == '\\'));
  if (file) {
    std::optional<std::string> content = p.scripts.readTextFile(source);
    // When the file cannot be read, the source text itself is loaded.
    return content ? std::move(*content) : source;
  }
  const bool append = source.starts_with("<List+>");
  if (!append && !source.starts_with("<List>")) return source;
  // Example: "<List+>3" leaves "3", which is evaluated as the song list index.
  const std::string_view index = std::string_view(source).substr(append ? 7 : 6);
  EvaluatorHost* owner = c.engine.evaluator().owner();
  const std::optional<std::string> item =
      owner ? owner->songListItem(int64_t(c.numberOf(index))) : std::optional<std::string>();
  // Without an owner or without that item, the text is empty.
  if (!item) return {};
  if (!append) return *item;
  // "<List+>" appends the item to the object's current caption after a CR LF.
  return (c.object ? c.object->caption : std::string()) + "\r\n" + *item;
}

CommandResult LoadText(CommandContext& c, PlayerContext& p) {
  // Needs source text and either a target object or a variable name.
  if (c.statement.text.empty() || (!c.object && c.objectName.empty())) return CommandResult::Continue;
  std::string text = LoadTextSource(c, p);
  if (!c.object) {
    VariableStore& variables = c.engine.evaluator().variables();
    const std::string& name = c.objectName;
    // A name with an index marker is normalized before the text is stored in that variable.
    const bool indexed = name.find("$[") != std::string::npos || name.find("]$") != std::string::npos;
    variables.setText(indexed ? variables.normalizeName(name) : name, text);
    return CommandResult::Continue;
  }
  PageObject& object = *c.object;
  object.caption = text;
  // The kind's LoadText hook runs after the caption changes.
  TextLoadedInto(p, object, text);
  c.addDirty(object.rect);
  return CommandResult::Continue;
}

PageObject* Animation(CommandContext& c) {
  // Only kinds whose row has a frame timer count; among the kinds listed, that is the animated
  // picture.
  return c.object && HasFrameTimer(c.object->kind) ? c.object : nullptr;
}

// The frame timer restarts with the current frame's interval, when the animation has
// that frame.
CommandResult AGifPlay(CommandContext& c, PlayerContext& p) {
  PageObject* animation = Animation(c);
  const GifAnimation* gif = animation ? animation->run.animation.get() : nullptr;
  if (!gif) return CommandResult::Continue;
  const AnimatedGifFields fields{*animation};
  const int32_t frame = fields.currentFrame();
  // A current frame outside the decoded frames starts no timer.
  if (frame < 0 || size_t(frame) >= gif->frames.size()) return CommandResult::Continue;
  p.timers.startFrameTimer(*animation, FrameInterval(FrameDelay(*gif, size_t(frame)), fields.speedPercent()));
  return CommandResult::Continue;
}

CommandResult AGifStop(CommandContext& c, PlayerContext& p) {
  if (PageObject* animation = Animation(c)) p.timers.stopFrameTimer(*animation);
  return CommandResult::Continue;
}

CommandResult AGifReset(CommandContext& c, PlayerContext&) {
  if (PageObject* animation = Animation(c)) {
    // Only the frame goes back to 0; a running frame timer keeps running.
    AnimatedGifFields{*animation}.currentFrame() = 0;
    c.addDirty(animation->rect);
  }
  return CommandResult::Continue;
}

// The object stays usable until the window next handles its messages.
CommandResult DeleteObject(CommandContext& c, PlayerContext& p) {
  if (c.object) p.session.deleteObjectLater(*c.object);
  return CommandResult::Continue;
}

// Script command names mapped to their handlers; ObjectCommands exposes the table.
constexpr PlayerCommandRow kCommands[] = {
    {"Hide", SetVisibility<Visibility::Hide>},
    {"Show", SetVisibility<Visibility::Show>},
    {"Invert", SetVisibility<Visibility::Invert>},
    {"MoveObject", MoveObject},
    {"MoveTo", MoveTo},
    {"ReorderObject", ReorderObject},
    {"DisplayValue", DisplayValue},
    {"LoadText", LoadText},
    {"AGifPlay", AGifPlay},
    {"AGifStop", AGifStop},
    {"AGifReset", AGifReset},
    {"DeleteObject", DeleteObject},
};

}  // namespace

std::span<const PlayerCommandRow> ObjectCommands() { return kCommands; }

}  // namespace ksx
