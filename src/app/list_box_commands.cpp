// The list box commands: they fill, sort, select, move and read the rows of a list box
// whose view exists, and switch its columns and colours.
#include <cmath>
#include <string>

#include "app/list_box_host.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_song_list.h"
#include "app/script_bridge.h"
#include "base/file_access.h"
#include "base/numbers.h"
#include "controls/list_box_param.h"
#include "controls/list_box_view.h"
#include "document/page_object.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

using controls::ListBoxView;

// Text starting with this marker works on the player's song list instead of a variable or file.
// AddItem reads an entry number after it, and GetItems appends the rows to the song list.
constexpr std::string_view kSongListMarker = "<List>";
// A longer name is never taken for a list file.
constexpr size_t kMaxListFilePath = 250;
// Shown through the script bridge only when loadFile reports TooBig; other load outcomes show
// nothing.
constexpr const char* kListFileTooBig = "The list file is too big";

// The view the command acts on: its target must be a shown list box and its second
// argument must not be empty.
ListBoxView* Target(CommandContext& c, PlayerContext& p) {
  // Both checks must pass before view() is reached. An object that is not hidden but has no made
  // view also yields null, so every command silently does nothing on it.
  if (!c.object || c.object->kind != ObjectKind::ListBox || c.statement.text.empty()) return nullptr;
  return p.lists.view(*c.object);
}

// Runs the command on the target's view, then the scripts its events call for.
template <void (*Act)(CommandContext&, PlayerContext&, ListBoxView&)>
CommandResult OnList(CommandContext& c, PlayerContext& p) {
  ListBoxView* view = Target(c, p);
  if (!view) return CommandResult::Continue;
  Act(c, p, *view);
  p.lists.settle(*c.object);
  return CommandResult::Continue;
}

// std::trunc cuts toward zero before SaturateTo converts the value to int64_t: 3.9 gives row 3 and
// -2.5 gives -2.
int64_t RowNumber(CommandContext& c) { return SaturateTo<int64_t>(std::trunc(c.number())); }

// substr(0, n) with n past the end just returns the whole string, so a short s needs no bounds
// check. Matching is case-sensitive: "reset" is not "RESET".
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "name$[1]", "name$[2]", ... until one is not a variable.
void AddStringArray(PlayerContext& p, ListBoxView& view, std::string_view base) {
  // Indexes start at 1, so a [0] element is never added. The loop ends at the first name that
  // resolveTextArgument hands back unchanged.
  for (int64_t i = 1;; ++i) {
    const std::string name = std::string(base) + "$[" + std::to_string(i) + "]";
    const std::string value = p.variables.resolveTextArgument(name);
    if (value == name) return;
    view.addText(value);
  }
}

void AddItem(CommandContext& c, PlayerContext& p, ListBoxView& view) {
  // The tests run in a fixed order and the first match wins: RESET, RANDOMIZE, the song list
  // marker, array names, a "var$ separator" pair, an existing file, then plain text. RESET passes
  // -1 to deleteRow, and RANDOMIZE adds nothing.
  const std::string text = p.app.expandPath(c.statement.text);
  if (StartsWith(text, "RESET")) return view.deleteRow(-1);
  if (StartsWith(text, "RANDOMIZE")) return;
  if (StartsWith(text, kSongListMarker)) {
    // The wanted entry's number; none (0) takes them all.
    const int64_t number = SaturateTo<int64_t>(std::trunc(TextToDouble(std::string_view(text).substr(kSongListMarker.size()))));
    view.addSongList(p.songs.list().entries(), number, [&] { p.lists.repaintNow(*c.object); });
    return;
  }
  // Both "songs$[]" and "songs[]$" drop their last three characters, leaving base "songs", so
  // AddStringArray reads songs$[1], songs$[2] and so on.
  if (EndsWith(text, "[]$") || EndsWith(text, "$[]")) return AddStringArray(p, view, text.substr(0, text.size() - 3));
  const std::vector<std::string> tokens = SplitList(text, 2);
  // With exactly two tokens and a first ending in "$", the first character of the resolved second
  // token splits the variable's text into rows. An empty separator adds nothing, and an unset
  // variable splits as empty text.
  if (tokens.size() == 2 && EndsWith(tokens[0], "$")) {
    const std::string separator = p.variables.resolveTextArgument(tokens[1]);
    if (!separator.empty()) view.addSplit(p.variables.getText(tokens[0]).value_or(""), separator[0]);
    return;
  }
  const std::string resolved = p.app.expandPath(p.variables.resolveTextArgument(text));
  // Names longer than kMaxListFilePath skip resolve and fall through to being added as text.
  // loadFile gets the expanded name rather than *file, so the view's resolver looks it up again.
  const std::optional<std::string> file = resolved.size() <= kMaxListFilePath ? p.app.resolve(resolved) : std::nullopt;
  if (file && IsRegularFile(*file)) {
    if (view.loadFile(p.app.resolver, resolved) == media::ListFileStatus::TooBig) p.scripts.showMessage(kListFileTooBig);
    return;
  }
  // Anything that is not a file becomes one row. After "STRING:" the remainder is resolved once
  // more as a text argument; otherwise the resolved text itself is added.
  constexpr std::string_view kStringPrefix = "STRING:";
  view.addText(StartsWith(resolved, kStringPrefix)
                   ? p.variables.resolveTextArgument(std::string_view(resolved).substr(kStringPrefix.size()))
                   : resolved);
}

void DeleteItem(CommandContext& c, PlayerContext&, ListBoxView& view) { view.deleteRow(RowNumber(c)); }
void SelectItem(CommandContext& c, PlayerContext&, ListBoxView& view) { view.select(RowNumber(c)); }
void DeselectItem(CommandContext& c, PlayerContext&, ListBoxView& view) { view.deselect(RowNumber(c)); }
void MoveItem(CommandContext& c, PlayerContext&, ListBoxView& view) { view.move(RowNumber(c)); }

struct SortWord {
  std::string_view prefix;
  controls::ListBoxSort mode;
};
// Matched by prefix in this order, and the first hit sorts. A word matching none leaves the rows
// as they are.
constexpr SortWord kSortWords[] = {
    {"NAME", controls::ListBoxSort::ByText},
    {"TIME", controls::ListBoxSort::ByTime},
    {"VALUE", controls::ListBoxSort::ByValue},
    {"REVERSE", controls::ListBoxSort::Reverse},
};

void SortItems(CommandContext& c, PlayerContext& p, ListBoxView& view) {
  const std::string word = p.app.expandPath(c.statement.text);
  // The shuffle draws from the script evaluator's random numbers rather than from a generator of
  // its own.
  if (StartsWith(word, "RANDOMIZE")) return view.shuffle([&] { return p.engine.evaluator().drawRandom(); });
  for (const SortWord& w : kSortWords)
    if (StartsWith(word, w.prefix)) return view.sort(w.mode);
}

// selectedOnly separates ListBoxGetSelectedItems from ListBoxGetItems. Everything else is shared.
template <bool selectedOnly>
void GetItems(CommandContext& c, PlayerContext& p, ListBoxView& view) {
  const std::string text = c.text();
  if (StartsWith(text, kSongListMarker)) {
    // Each value is expanded before it is appended, and values that expand to empty are dropped.
    std::vector<std::string> values;
    for (const std::string& value : view.valuesForSongList(selectedOnly)) {
      std::string expanded = p.app.expandPath(value);
      if (!expanded.empty()) values.push_back(std::move(expanded));
    }
    return p.songs.list().append(values);
  }
  // The parts are, in order: the values variable (it must end in "$"), the numbers variable, the
  // separator and the count variable. Missing trailing parts are not set. A missing or empty
  // separator passes '\0' to values().
  const std::vector<std::string> parts = SplitList(text, 4);
  if (parts.empty() || !EndsWith(parts[0], "$")) return;
  const std::string separator = parts.size() > 2 ? parts[2] : std::string();
  const ListBoxView::Values got = view.values(separator.empty() ? '\0' : separator[0], selectedOnly);
  p.variables.setText(parts[0], got.values);
  if (parts.size() > 1) p.variables.setText(parts[1], got.numbers);
  if (parts.size() > 3) p.variables.setNumber(parts[3], got.count);
}

// Bridges ApplyListBoxParam to the script engine: names resolve through the evaluator's variables
// and expressions through the command's numberOf. It holds a reference to the command context and
// lives only for one Param call.
class ParamHost final : public controls::ListBoxParamHost {
 public:
  explicit ParamHost(CommandContext& c) : c_(c) {}
  std::string resolve(std::string_view text) override {
    return c_.engine.evaluator().variables().resolveTextArgument(text);
  }
  double evaluate(std::string_view expression) override { return c_.numberOf(expression); }

 private:
  CommandContext& c_;
};

void Param(CommandContext& c, PlayerContext&, ListBoxView& view) {
  ParamHost host(c);
  controls::ApplyListBoxParam(view, c.text(), host);
}

// Every row wraps its action in OnList, so each list command shares the target check and the
// settle afterwards.
constexpr PlayerCommandRow kCommands[] = {
    {"ListBoxAddItem", OnList<AddItem>},
    {"ListBoxDeleteItem", OnList<DeleteItem>},
    {"ListBoxSelectItem", OnList<SelectItem>},
    {"ListBoxDeselectItem", OnList<DeselectItem>},
    {"ListBoxMoveItem", OnList<MoveItem>},
    {"ListBoxSortItems", OnList<SortItems>},
    {"ListBoxGetItems", OnList<GetItems<false>>},
    {"ListBoxGetSelectedItems", OnList<GetItems<true>>},
    {"ListBoxParam", OnList<Param>},
};

}  // namespace

std::span<const PlayerCommandRow> ListBoxCommands() { return kCommands; }

}  // namespace ksx
