// SetObjectParam and SetProjectParam: scripts recolour objects, change their borders,
// fonts, password mode and scripts, and change the page and master-page backgrounds.
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/colour_value.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "document/background_operations.h"
#include "document/document.h"
#include "document/object_fields/edit_box_fields.h"
#include "document/object_fields/shape_fields.h"
#include "document/object_fields/text_fields.h"
#include "render/font_change.h"
#include "render/font_description.h"
#include "script/commands.h"
#include "script/compiler.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

using enum ObjectKind;

// A setting "KEY...=value": the key counts only when an '=' follows somewhere.
struct Setting {
  std::string_view key;
  std::string_view between;  // what lies between the key and the '='
  std::string_view value;    // everything after the first '='
};

// A match needs the setting to start with the key exactly, case included, and an '=' at or after
// the key's end. For "FONTSIZE:1=12", key "FONTSIZE" gives between ":1" and value "12"; "FONTSIZE
// 12" gives nothing.
std::optional<Setting> Match(std::string_view setting, std::string_view key) {
  if (!setting.starts_with(key)) return std::nullopt;
  const size_t equals = setting.find('=', key.size());
  if (equals == std::string_view::npos) return std::nullopt;
  return Setting{key, setting.substr(key.size(), equals - key.size()), setting.substr(equals + 1)};
}

bool IsOneOf(ObjectKind kind, std::initializer_list<ObjectKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Only these three spellings are true; "True", "yes" or "0" all read false.
bool Flag(std::string_view value) { return value == "true" || value == "TRUE" || value == "1"; }

// Each value key passes its raw text through this before parsing it.
std::string Resolved(CommandContext& c, std::string_view text) {
  return c.engine.evaluator().variables().resolveTextArgument(text);
}

// The first comma-separated item, every value but a colour's being one.
std::string FirstItem(std::string_view value) { return std::string(value.substr(0, value.find(','))); }

// The script keys: the main script and the mouse-down script of the kinds that are
// clicked, the body of a script object.
struct ScriptKey {
  std::string_view key;
  int slot;
  bool scriptObject;
};
constexpr ScriptKey kScriptKeys[] = {
    {"MOUSEUPSCRIPT", 2, false},
    {"MOUSEDOWNSCRIPT", 1, false},
    {"SCRIPT", 2, true},
};

bool TakesClickScripts(ObjectKind kind) { return IsOneOf(kind, {Text, Rectangle, Image, HotSpot, BitmapButton, Circle, TextBTN}); }

// True when the setting was a script key of the object's kind.
bool SetScript(CommandContext& c, PlayerContext& p, PageObject& object, std::string_view setting) {
  const bool scriptObject = object.kind == Script;
  // Objects of other kinds skip the script keys, so their settings go on to the value keys.
  if (!scriptObject && !TakesClickScripts(object.kind)) return false;
  for (const ScriptKey& key : kScriptKeys) {
    // Script objects take only SCRIPT, and the click kinds take only the two mouse keys, so
    // "SCRIPT=..." on a button is not a script key.
    if (key.scriptObject != scriptObject) continue;
    const std::optional<Setting> found = Match(setting, key.key);
    if (!found) continue;
    // Compiler messages are shown unless the key is followed by ':' and a number that is 0.
    // "SCRIPT:0=..." compiles quietly, while "SCRIPT=..." and "SCRIPT:1=..." report.
    const bool showMessages = !found->between.starts_with(':') || c.numberOf(found->between.substr(1)) != 0;
    const std::string text = Resolved(c, found->value);
    auto& script = object.script(key.slot);
    // The compiled script already in the slot is released before the new one is compiled into it.
    c.engine.releaseScript(script);
    compile(script, text, showMessages, [&p](const CompilerMessage& m) { p.scripts.showMessage(m.text); });
    // A non-empty click script makes the object clickable; an empty one leaves the flag as it was.
    if (!scriptObject && !text.empty()) object.clickable = 1;
    return true;
  }
  return false;
}

// What one key does with its value; the rectangle to repaint is the object's unless
// the change moved it.
using Apply = void (*)(CommandContext& c, PlayerContext& p, PageObject& object, std::string_view value, Rect& area);

// The value is resolved first and then parsed by ColourValue.
uint32_t Colour(CommandContext& c, std::string_view value) { return ColourValue(c, Resolved(c, value)); }

// The list view does not exist yet: what its colours would change is reported.
void ListBoxColour(PlayerContext& p) { p.scripts.unsupported("list box colours"); }

void BackgroundColour(CommandContext& c, PlayerContext& p, PageObject& o, std::string_view value, Rect&) {
  // Kinds not listed take nothing; each listed kind has its own field for the colour.
  if (IsOneOf(o.kind, {Rectangle, Circle, Polygon})) ShapeFields{o}.fill() = Colour(c, value);
  if (o.kind == Line) LineFields{o}.colour() = Colour(c, value);
  if (o.kind == TextBTN) TextButtonFields{o}.face() = Colour(c, value);
  if (o.kind == EditBox) EditBoxFields{o}.backgroundColour() = Colour(c, value);
  if (o.kind == ListBox) ListBoxColour(p);
}

void TextColour(CommandContext& c, PlayerContext& p, PageObject& o, std::string_view value, Rect&) {
  if (o.kind == Text) TextFields{o}.colour() = Colour(c, value);
  if (o.kind == Paragraph) ParagraphFields{o}.textColour() = Colour(c, value);
  if (o.kind == EditBox) EditBoxFields{o}.textColour() = Colour(c, value);
  if (o.kind == TextBTN) TextButtonFields{o}.textColour() = Colour(c, value);
  if (o.kind == ListBox) ListBoxColour(p);
}

void BorderColour(CommandContext& c, PlayerContext&, PageObject& o, std::string_view value, Rect&) {
  if (IsOneOf(o.kind, {Rectangle, Circle, Polygon})) ShapeFields{o}.border() = Colour(c, value);
  if (o.kind == EditBox) EditBoxFields{o}.borderColour() = Colour(c, value);
}

void Background(CommandContext& c, PlayerContext&, PageObject& o, std::string_view value, Rect&) {
  // Only the first item of the value counts, read as a flag: "1,xyz" turns the edit box background
  // on.
  if (o.kind == EditBox) EditBoxFields{o}.background() = Flag(FirstItem(Resolved(c, value)));
}

void BorderType(CommandContext& c, PlayerContext&, PageObject& o, std::string_view value, Rect&) {
  constexpr std::array<std::string_view, 4> kTypes = {"LINE", "WINDOWS", "SUNKEN", "NONE"};
  if (!IsOneOf(o.kind, {Rectangle, Circle, Polygon, EditBox})) return;
  const std::string word = FirstItem(Resolved(c, value));
  // The stored type is the word's position in kTypes, so "sunken" in any case gives 2. A word not
  // in the list leaves the border type as it was.
  for (size_t i = 0; i < kTypes.size(); ++i) {
    if (!AnsiEqualsIgnoreCase(word, kTypes[i])) continue;
    if (o.kind == EditBox)
      EditBoxFields{o}.borderType() = int32_t(i);
    else
      ShapeFields{o}.borderType() = int32_t(i);
  }
}

void Password(CommandContext& c, PlayerContext&, PageObject& o, std::string_view value, Rect&) {
  if (o.kind == EditBox) EditBoxFields{o}.password() = Flag(FirstItem(Resolved(c, value)));
}

// The font value as the key takes it: CBK_Font stands for the font the picker chose
// last, a size may name a numeric variable.
std::string FontValue(CommandContext& c, std::string_view value, bool size) {
  const std::string text = Resolved(c, value);
  // CBK_Font is matched after trimming and in any case; an unset variable gives empty text.
  if (AnsiEqualsIgnoreCase(Trim(text), "CBK_Font"))
    return c.engine.evaluator().variables().getText("CBK_Font").value_or(std::string());
  if (!size) return text;
  const std::string item = FirstItem(text);
  // A size is read as a number and written back by FormatNumber, so an expression or a numeric
  // variable works there. A blank first item gives empty text.
  return Trim(item).empty() ? std::string() : FormatNumber(c.numberOf(item));
}

template <FontKey key>
bool ChangeFontKey(CommandContext& c, FontRecord& font, std::string_view value) {
  return ChangeFont(font, key, FirstItem(FontValue(c, value, key == FontKey::Size)));
}

bool ChangeAllOfFont(CommandContext& c, FontRecord& font, std::string_view value) {
  return ApplyFontDescription(font, FontValue(c, value, false));
}

template <bool (*change)(CommandContext&, FontRecord&, std::string_view)>
void FontSetting(CommandContext& c, PlayerContext& p, PageObject& o, std::string_view value, Rect& area) {
  if (!IsOneOf(o.kind, {Text, TextBTN, Paragraph, EditBox, ListBox})) return;
  // A list box's font is changed but no layout follows. For the other kinds, the rectangle
  // FollowFontChange returns joins the repaint area, but only when the change function reports a
  // change.
  if (!change(c, o.font, value) || o.kind == ListBox) return;
  area = area.unite(FollowFontChange(o, p.fonts, p.doc.settings.pageWidth));
}

struct ValueKey {
  std::string_view key;
  Apply apply;
};
// Tried in order: "BG" would otherwise take "BGCOLOR".
constexpr ValueKey kValueKeys[] = {
    {"BGCOLOR", BackgroundColour},
    {"TEXTCOLOR", TextColour},
    {"BORDERCOLOR", BorderColour},
    {"BG", Background},
    {"BORDERTYPE", BorderType},
    {"FONTNAME", FontSetting<ChangeFontKey<FontKey::Name>>},
    {"FONTSTYLE", FontSetting<ChangeFontKey<FontKey::Style>>},
    {"FONTSIZE", FontSetting<ChangeFontKey<FontKey::Size>>},
    {"FONTSCRIPT", FontSetting<ChangeFontKey<FontKey::Script>>},
    {"FONTEFFECT", FontSetting<ChangeFontKey<FontKey::Effect>>},
    {"FONTALL", FontSetting<ChangeAllOfFont>},
    {"PASSWORD", Password},
};

CommandResult SetObjectParam(CommandContext& c, PlayerContext& p) {
  if (!c.object || c.statement.text.empty()) return CommandResult::Continue;
  PageObject& object = *c.object;
  const std::string setting = c.text();
  // The repaint area starts as the object's rectangle; a font change may widen it.
  Rect area = OrderedRect(object);
  // Script keys are tried first. Only when none applies is the first matching value key used, and
  // a setting that matches nothing still repaints the object.
  if (!SetScript(c, p, object, setting)) {
    for (const ValueKey& key : kValueKeys) {
      if (const std::optional<Setting> found = Match(setting, key.key)) {
        key.apply(c, p, object, found->value, area);
        break;
      }
    }
  }
  // One pixel is added on every side before the area is marked for repaint.
  c.addDirty(area.inflate(1));
  return CommandResult::Continue;
}

// The page and master-page background keys, tried in order.
void PageImage(CommandContext& c, PlayerContext& p, Page& page, std::string_view value) {
  // The name is trimmed, resolved and path-expanded. An empty name resolves no path, so
  // LoadPageBackground gets an empty file path along with the empty name. Any error text it
  // returns is shown as a script message.
  const std::string name = p.app.expandPath(Trim(Resolved(c, value)));
  const std::optional<std::string> path = name.empty() ? std::nullopt : p.app.resolve(name);
  const std::filesystem::path file = path ? std::filesystem::path(*path) : std::filesystem::path();
  const DocumentSettings& settings = p.doc.settings;
  if (const auto error = LoadPageBackground(page, name, file, settings.pageWidth, settings.pageHeight))
    p.scripts.showMessage(*error);
}

void PageColour(CommandContext& c, PlayerContext&, Page& page, std::string_view value) {
  // Leading spaces are dropped before WithSelectedColour and Resolved see the value.
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
  page.backgroundColour = ColourValue(c, Resolved(c, WithSelectedColour(c, std::string(value))));
}

void PageDisplay(CommandContext& c, PlayerContext&, Page& page, std::string_view value) {
  SetPageDisplay(page, Trim(Resolved(c, value)));
}

void PageFromMaster(CommandContext& c, PlayerContext&, Page& page, std::string_view value) {
  SetFromMaster(page, Resolved(c, value));
}

struct BackgroundKey {
  std::string_view key;
  void (*apply)(CommandContext& c, PlayerContext& p, Page& page, std::string_view value);
  bool masterPage;  // applies to the master page too
};
constexpr BackgroundKey kBackgroundKeys[] = {
    {"IMAGE", PageImage, true},
    {"COLOR", PageColour, true},
    {"DISPLAY", PageDisplay, true},
    {"FROMMASTER", PageFromMaster, false},
};

CommandResult SetProjectParam(CommandContext& c, PlayerContext& p) {
  if (c.statement.text.empty()) return CommandResult::Continue;
  const std::string_view target = c.statement.objectArg;
  if (target == "FULLSCREENBG") {
    p.scripts.unsupported("FULLSCREENBG");
    return CommandResult::Continue;
  }
  const bool master = target == "MASTERPAGEBG";
  // FULLSCREENBG is handled above. Any target other than PAGEBG or MASTERPAGEBG, or a missing
  // page, does nothing.
  Page* page = master ? p.doc.pages.masterPage.get() : target == "PAGEBG" ? p.doc.pages.currentPage : nullptr;
  if (!page) return CommandResult::Continue;
  const std::string setting = c.text();
  for (const BackgroundKey& key : kBackgroundKeys) {
    const std::optional<Setting> found = Match(setting, key.key);
    if (!found) continue;
    // The first matching key ends the search; FROMMASTER on the master page matches but is
    // ignored.
    if (!master || key.masterPage) key.apply(c, p, *page, found->value);
    break;
  }
  // The cached background is dropped and the window redrawn whenever a page was found, even when
  // no key matched.
  page->cachedBackground.reset();
  c.engine.host().invalidateWindow();
  return CommandResult::Continue;
}

constexpr PlayerCommandRow kCommands[] = {
    {"SetObjectParam", SetObjectParam},
    {"SetProjectParam", SetProjectParam},
};

}  // namespace

std::span<const PlayerCommandRow> ObjectParamCommands() { return kCommands; }

}  // namespace ksx
