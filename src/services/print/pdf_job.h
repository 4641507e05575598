#pragma once
// A print job drawn with cairo into a PDF stream, whose bytes go to an output: a CUPS
// job or a file.
#include <cairo.h>

#include <map>
#include <memory>

#include "services/printing/print_device.h"

namespace ksx {

class PdfOutput {
 public:
  virtual ~PdfOutput() = default;
  virtual bool write(const unsigned char* data, unsigned int length) = 0;
  virtual bool finish(std::string* error) = 0;
  virtual void abort() = 0;
};

class PdfJob final : public PrintJob {
 public:
  PdfJob(std::unique_ptr<PdfOutput> output, const PaperSpec& paper);
  ~PdfJob() override;

  bool startPage() override;
  void drawPicture(const Surface32& picture, Rect source, Rect target) override;
  void drawText(FontFace& face, int32_t emPixels, int32_t x, int32_t baseline, std::u16string_view text,
                std::span<const int32_t> advances) override;
  bool endPage() override;
  bool end(std::string* error) override;

 private:
  static cairo_status_t Write(void* self, const unsigned char* data, unsigned int length);
  cairo_font_face_t* fontFace(FontFace& face);
  bool healthy() const;

  std::unique_ptr<PdfOutput> output_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool ended_ = false;
  bool writeFailed_ = false;
  std::map<FontFace*, cairo_font_face_t*> faces_;
  std::vector<std::pair<FontFace*, void*>> sizes_;  // the FreeType sizes cairo sets, ours alone
};

}  // namespace ksx
