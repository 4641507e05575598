/*
 * Draws print pages with cairo onto a PDF surface whose bytes stream through Write into a
 * PdfOutput. The caller runs startPage, the drawing calls and endPage for each page, then end.
 * Once a write fails, later writes are refused and healthy reports the failure. FreeType faces get
 * a cairo face and a FreeType size of their own, both cached and released by the destructor, and a
 * job that did not end successfully is aborted.
 */
#include "services/print/pdf_job.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>

#include <cstring>
#include <vector>

#include "render/fonts/font_face.h"

#include FT_SIZES_H

namespace ksx {

PdfJob::PdfJob(std::unique_ptr<PdfOutput> output, const PaperSpec& paper) : output_(std::move(output)) {
  surface_ = cairo_pdf_surface_create_for_stream(Write, this, paper.widthPoints, paper.heightPoints);
  cr_ = cairo_create(surface_);
  // Drawing uses device pixels; at 300 dpi one pixel becomes 0.24 points.
  cairo_scale(cr_, 72.0 / paper.dpi, 72.0 / paper.dpi);
}

PdfJob::~PdfJob() {
  // Set before the surface is finished so that flushing the rest of a job that did not end sends
  // nothing more to the output.
  if (!ended_) writeFailed_ = true;  // nothing more reaches the output
  cairo_destroy(cr_);
  cairo_surface_finish(surface_);
  cairo_surface_destroy(surface_);
  for (auto& [face, cairoFace] : faces_) cairo_font_face_destroy(cairoFace);
  for (auto& [face, size] : sizes_) FT_Done_Size(static_cast<FT_Size>(size));
  if (!ended_ && output_) output_->abort();
}

cairo_status_t PdfJob::Write(void* self, const unsigned char* data, unsigned int length) {
  auto* job = static_cast<PdfJob*>(self);
  // After the first failure every later write is refused, so the output never receives a stream
  // with a gap.
  if (job->writeFailed_ || !job->output_->write(data, length)) {
    job->writeFailed_ = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

bool PdfJob::healthy() const { return !writeFailed_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

bool PdfJob::startPage() { return healthy(); }

void PdfJob::drawPicture(const Surface32& picture, Rect source, Rect target) {
  // The source is clipped to the picture, and nothing is drawn when either rectangle is empty.
  source = source.intersect({0, 0, picture.width, picture.height});
  if (source.isEmpty() || target.isEmpty()) return;
  // cairo's own copy: the PDF takes the picture only when the page ends.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(source.width()), int(source.height()));
  const int stride = cairo_image_surface_get_stride(image);
  unsigned char* rows = cairo_image_surface_get_data(image);
  for (int32_t y = 0; y < source.height(); ++y) {
    // Copies 4 bytes per pixel row by row, since cairo's stride may differ from the picture's
    // width.
    std::memcpy(rows + size_t(y) * size_t(stride),
                picture.pixels.data() + size_t(source.top + y) * size_t(picture.width) + size_t(source.left),
                size_t(source.width()) * 4);
  }
  cairo_surface_mark_dirty(image);
  cairo_save(cr_);
  cairo_rectangle(cr_, target.left, target.top, double(target.width()), double(target.height()));
  cairo_clip(cr_);
  cairo_translate(cr_, target.left, target.top);
  // The scale maps the source size onto the target; the clip keeps filtered edges inside the
  // target.
  cairo_scale(cr_, double(target.width()) / double(source.width()), double(target.height()) / double(source.height()));
  cairo_set_source_surface(cr_, image, 0, 0);
  // The page's own pixels, as a stretched device picture shows them.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(image);
}

cairo_font_face_t* PdfJob::fontFace(FontFace& face) {
  auto it = faces_.find(&face);
  if (it != faces_.end()) return it->second;
  // cairo sizes the face's active size; a size of our own keeps the player's fonts as
  // they are.
  FT_Size size = nullptr;
  // If FreeType cannot make a size, the face is still used, just without a size of its own.
  if (FT_New_Size(face.get(), &size) == 0) sizes_.emplace_back(&face, size);
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face.get(), FT_LOAD_NO_HINTING);
  faces_.emplace(&face, cairoFace);
  return cairoFace;
}

void PdfJob::drawText(FontFace& face, int32_t emPixels, int32_t x, int32_t baseline, std::u16string_view text,
                      std::span<const int32_t> advances) {
  if (text.empty()) return;
  cairo_font_face_t* cairoFace = fontFace(face);
  for (auto& [owner, size] : sizes_) {
    // The job's own size is made active before cairo sizes the face, so the player's active size
    // stays untouched.
    if (owner == &face) FT_Activate_Size(static_cast<FT_Size>(size));
  }
  std::vector<cairo_glyph_t> glyphs;
  double pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    glyphs.push_back({FT_Get_Char_Index(face.get(), text[i]), pen, double(baseline)});
    // Each glyph starts where the previous advance left the pen; characters beyond the advances
    // all stand at the same place.
    pen += i < advances.size() ? advances[i] : 0;
  }
  cairo_set_font_face(cr_, cairoFace);
  cairo_set_font_size(cr_, emPixels);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_show_glyphs(cr_, glyphs.data(), int(glyphs.size()));
}

bool PdfJob::endPage() {
  cairo_show_page(cr_);
  return healthy();
}

bool PdfJob::end(std::string* error) {
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  if (writeFailed_ || status != CAIRO_STATUS_SUCCESS) {
    // A refused write is named first, since cairo would report only a generic write error.
    if (error) *error = writeFailed_ ? "the printer or file took no more data" : cairo_status_to_string(status);
    return false;
  }
  // Only a successful finish of the output marks the job ended, so the destructor aborts the
  // output in every other case.
  ended_ = output_->finish(error);
  return ended_;
}

}  // namespace ksx
