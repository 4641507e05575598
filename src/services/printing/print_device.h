#pragma once
// Print jobs drawn as PDF pages and delivered to a CUPS printer or a file. cairo and
// CUPS live in libksx_print.so; nothing here names either library.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

class FontFace;

// The paper in points (1/72 inch) and the resolution the job is laid out at.
struct PaperSpec {
  double widthPoints = 595.276;  // A4
  double heightPoints = 841.89;
  int32_t dpi = 300;
  int32_t widthPixels() const { return int32_t(widthPoints * dpi / 72); }
  int32_t heightPixels() const { return int32_t(heightPoints * dpi / 72); }
};

struct PrintDestination {
  std::string name;
  bool isDefault = false;
};

// Exactly one of the two: a CUPS queue, or a PDF file.
struct PrintTarget {
  std::string printer;
  std::string file;
};

// One document being printed, in device pixels. A job destroyed before end() is
// aborted: the printer's job is cancelled, a file is not left behind.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual bool startPage() = 0;
  // `source` of the picture stretched onto `target`.
  virtual void drawPicture(const Surface32& picture, Rect source, Rect target) = 0;
  // Characters (UTF-16 code units) at pen positions from x along the baseline y,
  // drawn with `face` at `emPixels`.
  virtual void drawText(FontFace& face, int32_t emPixels, int32_t x, int32_t baseline, std::u16string_view text,
                        std::span<const int32_t> advances) = 0;
  virtual bool endPage() = 0;
  // False when the document could not be delivered.
  virtual bool end(std::string* error) = 0;
};

struct PrintModule {
  // The CUPS destinations (the default first); empty with `error` set when CUPS
  // cannot be reached.
  std::vector<PrintDestination> (*destinations)(std::string* error);
  // Null with `error` set when the job cannot start.
  std::unique_ptr<PrintJob> (*startJob)(const PrintTarget& target, const std::string& title, const PaperSpec& paper,
                                        std::string* error);
};

// The module's table, loaded on first use; null when it cannot be loaded.
const PrintModule* LoadPrintModule(std::string* error = nullptr);

}  // namespace ksx
