/*
 * Runs the print dialog and drives jobs through the loaded print module. choose lists printers
 * (Printers mode only), asks the dialog and possibly for a save file, then applies Folder routing.
 * printPicture and printText validate and lay out, return early in Nowhere mode, and hand a
 * drawing callback to RunJob, which starts, draws and ends the job. jobs_ counts Folder jobs that
 * printed and numbers the next job-N.pdf.
 */
#include "services/printing/print_service.h"

#include <filesystem>

#include "base/ansi.h"

namespace ksx {

PrintService::PrintService(Dialogs& dialogs, FontCache& fonts, PrintRouting routing, PaperSpec paper)
    : dialogs_(dialogs), fonts_(fonts), routing_(std::move(routing)), paper_(paper) {}

// Each call goes through LoadPrintModule.
const PrintModule* PrintService::module(std::string* error) { return LoadPrintModule(error); }

std::optional<PrintService::Chosen> PrintService::choose(bool offerFile, PrintOutcome& outcome) {
  PrinterRequest request;
  request.title = std::string(kPrintTitle);
  request.offerFile = offerFile;
  // Printers are listed only in Printers mode. A load or listing failure is ignored, so the dialog
  // still opens with an empty list.
  if (routing_.mode == PrintRouting::Mode::Printers) {
    std::string why;
    const PrintModule* m = module(&why);
    if (m) {
      for (const PrintDestination& d : m->destinations(&why)) request.printers.push_back(d.name);
    }
  }
  std::optional<PrinterChoice> choice = dialogs_.choosePrinter(request);
  if (!choice) return std::nullopt;
  Chosen chosen;
  // "file" records print to file for the caller.
  chosen.outcome.printer = choice->toFile ? "file" : choice->printer;
  if (choice->toFile) {
    std::optional<std::string> file = dialogs_.chooseSaveFile({std::string(kPrintToFileTitle), "print.pdf", {}});
    // A cancelled or empty file name returns with outcome untouched, so it stays Cancelled.
    if (!file || file->empty()) return std::nullopt;
    chosen.target.file = *file;
  } else {
    chosen.target.printer = choice->printer;
  }
  if (routing_.mode == PrintRouting::Mode::Folder) {
    // Folder routing overrides the dialog's choice. After two written jobs the target is
    // folder/job-3.pdf with no printer.
    chosen.target = {{}, (std::filesystem::path(routing_.folder) / ("job-" + std::to_string(jobs_ + 1) + ".pdf")).string()};
  }
  // The caller's outcome gets the printer name now, so it is kept even when a later step fails.
  outcome = chosen.outcome;
  return chosen;
}

namespace {

// The job's life: started, pages drawn, ended; any early return aborts it.
template <class DrawPages>
PrintOutcome RunJob(const PrintModule* m, const PrintTarget& target, const PaperSpec& paper, PrintOutcome outcome,
                    DrawPages drawPages) {
  std::string error;
  // No title is passed, and a missing module is treated like a job that failed to start.
  std::unique_ptr<PrintJob> job = m ? m->startJob(target, "", paper, &error) : nullptr;
  if (!job) {
    outcome.result = PrintResult::Failed;
    outcome.error = error;
    return outcome;
  }
  // A failed page skips end(). Returning destroys the job, which aborts it per the PrintJob
  // contract.
  if (!drawPages(*job) || !job->end(&error)) {
    outcome.result = PrintResult::Failed;
    outcome.error = error.empty() ? "the printer stopped taking pages" : error;
    return outcome;
  }
  outcome.result = PrintResult::Printed;
  // Empty when the job went to a printer.
  outcome.file = target.file;
  return outcome;
}

}  // namespace

PrintOutcome PrintService::printPicture(const Surface32& page, std::optional<Rect> crop, int32_t scalePercent) {
  PrintOutcome outcome;
  std::optional<Chosen> chosen = choose(false, outcome);
  if (!chosen) return outcome;
  const PaperPixels paper{paper_.widthPixels(), paper_.heightPixels()};
  const std::optional<Rect> target = PlacePagePicture(scalePercent, paper, page.width, page.height);
  // Unknown paper makes PlacePagePicture return nothing, so this warning box is followed by a
  // driver-problem failure.
  const bool paperKnown = paper.width > 0 && paper.height > 0;
  if (!paperKnown) {
    MessageBoxRequest box;
    box.text = std::string(kPrinterDriverProblem);
    dialogs_.message(box);
  }
  // The crop is clipped to the page bounds; a crop fully outside leaves an empty source and
  // nothing to print.
  const Rect source = crop ? crop->intersect({0, 0, page.width, page.height}) : Rect{0, 0, page.width, page.height};
  // The pixel buffer must hold exactly width × height entries before it is handed to the job.
  if (!target || source.isEmpty() || page.pixels.size() != size_t(page.width) * size_t(std::max(page.height, 0))) {
    outcome.result = PrintResult::Failed;
    outcome.error = std::string(paperKnown ? kNothingToPrint : kPrinterDriverProblem);
    return outcome;
  }
  // Nowhere reports Printed without starting a job or counting it.
  if (routing_.mode == PrintRouting::Mode::Nowhere) return outcome.result = PrintResult::Printed, outcome;
  std::string why;
  const PrintModule* m = module(&why);
  outcome = RunJob(m, chosen->target, paper_, outcome, [&](PrintJob& job) {
    if (!job.startPage()) return false;
    job.drawPicture(page, source, *target);
    return job.endPage();
  });
  // When the module did not load, its load reason replaces RunJob's error.
  if (!m) outcome.error = why;
  if (outcome.result == PrintResult::Printed && routing_.mode == PrintRouting::Mode::Folder) ++jobs_;
  return outcome;
}

FontRecord PrintService::printerFont(const std::optional<FontRecord>& font) const {
  FontRecord record;
  if (font) {
    record = *font;
    // Screen size to printer size through int64: height 16 at 96 dpi becomes 16 × 300 / 96 = 50 at
    // 300 dpi.
    record.height = int32_t(int64_t(record.height) * paper_.dpi / kScreenDpi);
    record.width = int32_t(int64_t(record.width) * paper_.dpi / kScreenDpi);
  } else {
    record.faceName = "Arial";  // 12 points
    // At 300 dpi this is -12 × 300 / 72 = -50.
    record.height = -12 * paper_.dpi / 72;
  }
  return record;
}

PrintOutcome PrintService::printText(std::string_view text, const std::optional<FontRecord>& font) {
  PrintOutcome outcome;
  std::optional<Chosen> chosen = choose(true, outcome);
  if (!chosen) return outcome;
  const Font& f = fonts_.get(printerFont(font));
  const TextMeasure measure{[&f](uint8_t c) { return f.advance(c); }, f.averageWidth(), f.height()};
  const PaperPixels paper{paper_.widthPixels(), paper_.heightPixels()};
  // No job is started when the paper or the font has no size.
  if (paper.width <= 0 || paper.height <= 0 || f.height() <= 0) {
    outcome.result = PrintResult::Failed;
    outcome.error = std::string(kPrintFailedToStart);
    return outcome;
  }
  const std::vector<TextPage> pages = LayoutText(text, paper, measure);
  // The page limit is checked on the finished layout, before any job starts.
  if (pages.size() > kMaxPrintPages) {
    outcome.result = PrintResult::Failed;
    outcome.error = "the text needs more than " + std::to_string(kMaxPrintPages) + " pages";
    return outcome;
  }
  if (routing_.mode == PrintRouting::Mode::Nowhere) return outcome.result = PrintResult::Printed, outcome;
  std::string why;
  const PrintModule* m = module(&why);
  FontFace* face = f.face();
  auto drawRun = [&](PrintJob& job, int32_t x, int32_t top, std::string_view run) {
    // Runs are not drawn at all when the font has no face.
    if (!face || run.empty()) return;
    std::vector<int32_t> advances;
    for (char c : run) advances.push_back(f.advance(uint8_t(c)));
    // The baseline is the line's top plus the font's ascent; advances hold one entry per byte of
    // the run.
    job.drawText(*face, f.emPixels(), x, top + f.ascent(), AnsiToUtf16(run), advances);
  };
  outcome = RunJob(m, chosen->target, paper_, outcome, [&](PrintJob& job) {
    for (const TextPage& p : pages) {
      if (!job.startPage()) return false;
      for (const TextLine& line : p.lines) {
        for (const TextRun& run : line.runs) drawRun(job, run.x, line.y, run.text);
      }
      const std::string number = std::to_string(p.number);
      // Centred on numberAt by subtracting half the number's measured width.
      drawRun(job, p.numberAt.x - f.measure(number).width / 2, p.numberAt.y, number);
      if (!job.endPage()) return false;
    }
    return true;
  });
  if (!m) outcome.error = why;
  if (outcome.result == PrintResult::Printed && routing_.mode == PrintRouting::Mode::Folder) ++jobs_;
  // Failures without any reason get the generic start message.
  if (outcome.result == PrintResult::Failed && outcome.error.empty()) outcome.error = std::string(kPrintFailedToStart);
  return outcome;
}

}  // namespace ksx
