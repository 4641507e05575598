/*
 * Builds everything a block test needs to call a read method on raw bytes. The bytes are held in a
 * reader, the read options and outcome sit beside it, and the context bundles the three, so that a
 * test can inspect the collected messages afterwards. The helpers below it make a test picture and
 * turn it into JPEG bytes.
 */
#pragma once
// A reading context over bytes, and a small JPEG encoder, for the block tests.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/byte_reader.h"
#include "base/pixels.h"
#include "document/read_context.h"

namespace ksx::testing {

struct Reading {
  explicit Reading(std::vector<uint8_t> data, int32_t version = 30, bool keepStored = false,
                   std::string privateTempFolder = {})
      : bytes(std::move(data)), in(bytes) {
    options.keepStored = keepStored;
    options.privateTempFolder = std::move(privateTempFolder);
    // The context is built with 30 in its member initialiser and is then overwritten here, so the
    // constructor's version argument is the one that counts.
    ctx.version = version;
  }
  // This is declared before in and ctx because members initialise in declaration order, and the
  // reader is built from this vector.
  std::vector<uint8_t> bytes;
  ByteReader in;
  ReadOptions options;
  ReadOutcome outcome;
  ReadContext ctx{in, options, outcome, 30};

  std::string messages() const {
    std::string all;
    // Joins the messages with "|" between them, so {"a", "b"} gives "a|b" and no messages give "".
    for (const auto& m : outcome.messages) all += (all.empty() ? "" : "|") + m;
    return all;
  }
};

// A picture whose every byte differs from its neighbours, so swapped rows or
// channels show.
inline PixelBuffer Pattern(int32_t width, int32_t height) {
  PixelBuffer p = *PixelBuffer::Make(width, height);
  // Each byte is i × 7 + 3 cut to 8 bits, giving 3, 10, 17 and so on, so neighbouring bytes never
  // repeat.
  for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = uint8_t(i * 7 + 3);
  return p;
}

inline std::vector<uint8_t> EncodeJpeg(const PixelBuffer& p) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(p.width);
  c.image_height = JDIMENSION(p.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int32_t y = 0; y < p.height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(p.row(y));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // jpeg_mem_dest allocated the output with malloc, so it is copied into the vector and released
  // with free.
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace ksx::testing
