#pragma once
// Printing as scripts ask for it: the print dialog, then a page picture scaled to a
// share of the paper width, or flowing text on numbered pages. Jobs go to a CUPS
// printer or a file chosen in the dialog; headless runs send every job to a folder as
// job-N.pdf, or nowhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "base/pixels.h"
#include "document/font_record.h"
#include "platform/dialogs.h"
#include "render/fonts/font_cache.h"
#include "services/printing/print_device.h"
#include "services/printing/print_layout.h"
#include "services/printing/print_routing.h"

namespace ksx {

inline constexpr std::string_view kPrinterDriverProblem = "Printer driver problem....";
inline constexpr std::string_view kPrintTitle = "Print";
inline constexpr std::string_view kPrintToFileTitle = "Print to File";
inline constexpr std::string_view kPrintFailedToStart = "Failed to start the print job.";
inline constexpr std::string_view kNothingToPrint = "nothing to print";
inline constexpr int32_t kScreenDpi = 96;
// Longer texts are refused before a job starts.
inline constexpr size_t kMaxPrintPages = 10'000;

enum class PrintResult { Printed, Cancelled, Failed };

struct PrintOutcome {
  PrintResult result = PrintResult::Cancelled;
  std::string printer;  // as chosen in the dialog ("file" for print to file)
  std::string file;     // the PDF written, when one was
  std::string error;
};

class PrintService {
 public:
  // `module` may be null until a job needs it (Printers mode loads it then).
  PrintService(Dialogs& dialogs, FontCache& fonts, PrintRouting routing = {}, PaperSpec paper = {});

  // The page as shown (`window` client size), or the `crop` of it, at scalePercent of
  // the paper width. Print to file is not offered.
  PrintOutcome printPicture(const Surface32& page, std::optional<Rect> crop, int32_t scalePercent);
  // The text in `font` (an object's, scaled from the screen to the printer) or the
  // printer's default font. Print to file is offered.
  PrintOutcome printText(std::string_view text, const std::optional<FontRecord>& font);

  // The font a text job is laid out in, at the printer's resolution.
  FontRecord printerFont(const std::optional<FontRecord>& font) const;
  int32_t jobsWritten() const { return jobs_; }

 private:
  struct Chosen {
    PrintTarget target;
    PrintOutcome outcome;
  };
  std::optional<Chosen> choose(bool offerFile, PrintOutcome& outcome);
  const PrintModule* module(std::string* error);

  Dialogs& dialogs_;
  FontCache& fonts_;
  PrintRouting routing_;
  PaperSpec paper_;
  int32_t jobs_ = 0;
};

}  // namespace ksx
