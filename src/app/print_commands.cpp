// PrintPage, PrintRect and PrintText: the print dialog first, then a picture of the
// page (or of one object's rectangle of it) across a share of the paper, or an
// object's text flowing over numbered pages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_picture.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "document/page_object.h"
#include "script/script_engine.h"
#include "services/printing/print_service.h"

namespace ksx {
namespace {

// A scale the script leaves out prints across the whole paper.
int32_t ScalePercent(CommandContext& c, std::string_view argument) {
  if (Trim(argument).empty()) return 100;
  return SaturateTo<int32_t>(c.numberOf(argument));
}

void Report(PlayerContext& p, std::string_view kind, const PrintOutcome& outcome) {
  if (outcome.result == PrintResult::Printed) {
    std::vector<TraceField> fields{{"kind", kind}};
    if (!outcome.printer.empty()) fields.push_back({"printer", outcome.printer});
    if (p.services.printing.mode == PrintRouting::Mode::Folder && !outcome.file.empty())
      fields.push_back({"file", outcome.file});
    p.services.trace.recordFields("print", fields);
    return;
  }
  // The driver's problem was shown as it arose; a page with nothing on it prints
  // nothing, quietly.
  if (outcome.result == PrintResult::Failed && outcome.error != kPrinterDriverProblem &&
      outcome.error != kNothingToPrint)
    p.scripts.showMessage(outcome.error);
}

CommandResult PrintPage(CommandContext& c, PlayerContext& p) {
  const int32_t scale = ScalePercent(c, c.statement.objectArg);
  Report(p, "page", p.printing.printPicture(PictureOfPage(p), std::nullopt, scale));
  return CommandResult::Continue;
}

CommandResult PrintRect(CommandContext& c, PlayerContext& p) {
  if (!c.object) return CommandResult::Continue;
  const int32_t scale = ScalePercent(c, c.statement.text);
  Report(p, "rect", p.printing.printPicture(PictureOfPage(p), c.object->rect, scale));
  return CommandResult::Continue;
}

CommandResult PrintText(CommandContext& c, PlayerContext& p) {
  if (!c.object) return CommandResult::Continue;
  std::optional<FontRecord> font;
  if (c.text() == "FONT_FROM_OBJECT") font = c.object->font;
  Report(p, "text", p.printing.printText(c.object->caption, font));
  return CommandResult::Continue;
}

constexpr PlayerCommandRow kCommands[] = {
    {"PrintPage", PrintPage},
    {"PrintRect", PrintRect},
    {"PrintText", PrintText},
};

}  // namespace

std::span<const PlayerCommandRow> PrintCommands() { return kCommands; }

}  // namespace ksx
