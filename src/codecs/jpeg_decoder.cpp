#include "codecs/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "base/file_access.h"

namespace ksx {
namespace {

// More scans than any real progressive picture uses; crafted files with thousands of
// tiny scans would otherwise keep the decoder busy for minutes.
constexpr int kMaxScans = 1000;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Decoder messages are of no use to the user; keep stderr quiet.
void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) ERREXIT(cinfo, JERR_NOT_COMPILED);
  }
}

// Reads from memory or from an open file. Past the end it hands the decoder an
// end-of-image marker (with the library's premature-end warning), so a picture cut
// short still decodes as far as its data goes.
struct Source {
  jpeg_source_mgr pub;
  const uint8_t* data = nullptr;  // memory mode: the whole input, handed over at once
  size_t size = 0;
  std::FILE* file = nullptr;      // file mode
  bool started = false;
  JOCTET buffer[4096];
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  if (src->file) {
    const size_t n = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
    if (n > 0) {
      src->pub.next_input_byte = src->buffer;
      src->pub.bytes_in_buffer = n;
      return TRUE;
    }
  } else if (!src->started && src->size > 0) {
    src->started = true;
    src->pub.next_input_byte = src->data;
    src->pub.bytes_in_buffer = src->size;
    return TRUE;
  }
  src->started = true;
  WARNMS(cinfo, JWRN_JPEG_EOF);
  src->pub.next_input_byte = kEndOfImage;
  src->pub.bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  // Refill until the skip is satisfied; at the end of the data one refill (the
  // end-of-image marker) is enough rather than skipping through copies of it.
  while (size_t(count) > src->pub.bytes_in_buffer) {
    count -= long(src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    const bool atEnd = src->file ? std::feof(src->file) != 0 : src->started;
    FillInput(cinfo);
    if (atEnd) return;
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// Everything here that must survive a longjmp lives in the caller's frame; this frame
// holds nothing with a destructor.
bool Decode(jpeg_decompress_struct* cinfo, ErrorManager* err, jpeg_progress_mgr* progress,
            Source* src, std::optional<PixelBuffer>* out) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = OnFatalError;
  err->pub.output_message = OnOutputMessage;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(cinfo);
    out->reset();
    return false;
  }
  jpeg_create_decompress(cinfo);
  progress->progress_monitor = OnProgress;
  cinfo->progress = progress;

  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  cinfo->src = &src->pub;

  jpeg_read_header(cinfo, TRUE);
  // Refuse oversized pictures before the decoder sets up its own buffers for them.
  if (!PixelBlockBytes(cinfo->image_width, cinfo->image_height, 3)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_start_decompress(cinfo);
  *out = PixelBuffer::Make(cinfo->output_width, cinfo->output_height);
  if (!*out) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  PixelBuffer& pic = **out;
  const int components = cinfo->output_components;
  JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
      JDIMENSION(cinfo->output_width) * JDIMENSION(components), 1);
  while (cinfo->output_scanline < cinfo->output_height) {
    const int32_t y = int32_t(cinfo->output_scanline);
    if (jpeg_read_scanlines(cinfo, line, 1) != 1) break;
    uint8_t* dst = pic.row(y);
    const JSAMPLE* s = line[0];
    if (components == 3) {
      std::memcpy(dst, s, size_t(pic.width) * 3);
    } else if (components == 1) {
      for (int32_t x = 0; x < pic.width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = s[x];
    }
    // Any other layout (four components) stays black.
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

std::optional<PixelBuffer> Run(Source& src) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  std::optional<PixelBuffer> out;
  if (!Decode(&cinfo, &err, &progress, &src, &out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<PixelBuffer> LoadJpegMemory(std::span<const uint8_t> data) {
  if (data.empty()) return std::nullopt;
  auto src = std::make_unique<Source>();
  src->data = data.data();
  src->size = data.size();
  return Run(*src);
}

std::optional<PixelBuffer> LoadJpegFile(const std::filesystem::path& path) {
  const FileStream file = StreamOf(OpenForReading(path.string(), kMaxPictureFileBytes).fd, "rb");
  if (!file) return std::nullopt;
  auto src = std::make_unique<Source>();
  src->file = file.get();
  return Run(*src);
}

}  // namespace ksx
