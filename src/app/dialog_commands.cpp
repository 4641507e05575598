// The commands that ask the user: a file to open or save, a folder, a colour, a font.
// Results go to variables, and objects named like them show the values.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/path_macros.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "base/ansi.h"
#include "platform/dialogs.h"
#include "render/font_description.h"
#include "render/fonts/font_cache.h"
#include "script/commands.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

VariableStore& Variables(CommandContext& c) { return c.engine.evaluator().variables(); }

std::string Resolved(CommandContext& c, std::string_view text) { return Variables(c).resolveTextArgument(text); }

// Sets the variable and shows the value in the object of that name.
void Publish(CommandContext& c, std::string_view name, const std::string& value) {
  Variables(c).setText(name, value);
  ShowInObject(c.engine, name, value);
}

// "Text files|*.txt;*.text|All files|*.*||" as the dialog's type list. Patterns also
// match in upper case: documents were written for a file system that ignores case.
std::vector<FileFilter> Filters(std::string_view text) {
  std::vector<FileFilter> filters;
  while (!text.empty()) {
    const size_t bar = text.find('|');
    if (bar == 0 || bar == std::string_view::npos) break;
    FileFilter filter{std::string(text.substr(0, bar)), {}};
    text.remove_prefix(bar + 1);
    std::string_view patterns = text.substr(0, text.find('|'));
    text.remove_prefix(std::min(text.size(), patterns.size() + 1));
    while (!patterns.empty()) {
      const size_t semicolon = patterns.find(';');
      const std::string pattern(Trim(patterns.substr(0, semicolon)));
      patterns = semicolon == std::string_view::npos ? std::string_view() : patterns.substr(semicolon + 1);
      if (pattern.empty()) continue;
      filter.patterns.push_back(pattern);
      if (AnsiUpper(pattern) != pattern) filter.patterns.push_back(AnsiUpper(pattern));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// A dialog's answer as a document path: a path of this machine through the drive map,
// or kept as written when it already names a drive. None when no drive holds it.
std::optional<std::string> DocumentPathOf(PlayerContext& p, const std::optional<std::string>& chosen) {
  if (!chosen || chosen->empty()) return std::nullopt;
  const std::string& path = *chosen;
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    std::string document = path;
    for (char& ch : document)
      if (ch == '/') ch = '\\';
    return document;
  }
  return ToDocumentPath(path, p.app.resolver);
}

// The name the file dialogs suggest: the default name unless it is a pattern.
std::string SuggestedName(std::string_view defaultName) {
  return defaultName.find_first_of("*?") == std::string_view::npos ? std::string(defaultName) : std::string();
}

// The extension a saved name without one takes: the default name's.
std::string WithDefaultExtension(std::string path, std::string_view defaultName) {
  const size_t dot = defaultName.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == defaultName.size()) return path;
  const std::string_view extension = defaultName.substr(dot + 1);
  if (extension.find_first_of("*?") != std::string_view::npos) return path;
  const size_t slash = path.rfind('\\');
  if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += "." + std::string(extension);
  return path;
}

template <bool save>
CommandResult AskForFile(CommandContext& c, PlayerContext& p) {
  const std::vector<FileFilter> filters = Filters(c.objectName);
  const std::string defaultName = c.text();
  for (const char* name : {"OpenFile$", "CBK_OpenFile", "CBK_OpenDir"}) Variables(c).setText(name, "");
  std::optional<std::string> path;
  if constexpr (save) {
    path = DocumentPathOf(p, p.services.dialogs.chooseSaveFile({"Save As", SuggestedName(defaultName), filters}));
    if (path) path = WithDefaultExtension(*path, defaultName);
  } else {
    path = DocumentPathOf(p, p.services.dialogs.chooseOpenFile({"Open", filters, SuggestedName(defaultName)}));
  }
  if (!path) return CommandResult::Continue;
  const size_t slash = path->rfind('\\');
  Variables(c).setText("OpenFile$", *path);
  Publish(c, "CBK_OpenFile", path->substr(slash + 1));
  Publish(c, "CBK_OpenDir", path->substr(0, slash + 1));
  p.app.lastFileName = *path;
  return CommandResult::Continue;
}

CommandResult BrowseForFolder(CommandContext& c, PlayerContext& p) {
  const std::string root = Resolved(c, c.statement.text);
  const std::optional<std::string> rootFolder = root.empty() ? std::nullopt : p.app.resolve(root);
  const std::optional<std::string> folder =
      DocumentPathOf(p, p.services.dialogs.chooseFolder({c.objectName, rootFolder.value_or("")}));
  Publish(c, "CBK_OpenDir", folder.value_or(""));
  return CommandResult::Continue;
}

CommandResult ColorPicker(CommandContext& c, PlayerContext& p) {
  const std::optional<uint32_t> colour = p.services.dialogs.chooseColour("Color");
  std::string value;
  if (colour) {
    char text[40];
    std::snprintf(text, sizeof text, "%u,%u,%u", *colour & 0xFF, *colour >> 8 & 0xFF, *colour >> 16 & 0xFF);
    value = text;
  }
  Publish(c, "CBK_SelColor", value);
  return CommandResult::Continue;
}

CommandResult FontPicker(CommandContext& c, PlayerContext& p) {
  const std::string current = Variables(c).getText("CBK_Font").value_or("");
  const std::optional<std::string> chosen = p.services.dialogs.chooseFont({"Font", p.fonts.familyNames(), current});
  if (!chosen) return CommandResult::Continue;
  // The choice as the dialog would report it: every field filled, words in capitals.
  FontRecord font;
  ApplyFontDescription(font, current);
  ApplyFontDescription(font, *chosen);
  Publish(c, "CBK_Font", FontDescription(font));
  return CommandResult::Continue;
}

constexpr PlayerCommandRow kCommands[] = {
    {"OpenFile", AskForFile<false>},
    {"SaveFile", AskForFile<true>},
    {"BrowseForFolder", BrowseForFolder},
    {"ColorPicker", ColorPicker},
    {"FontPicker", FontPicker},
};

}  // namespace

std::span<const PlayerCommandRow> DialogCommands() { return kCommands; }

}  // namespace ksx
