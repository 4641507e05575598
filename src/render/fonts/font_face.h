#pragma once
// A face file opened once and shared by every font realised from it; each font keeps
// its own size object on it.
#include <ft2build.h>
#include FT_FREETYPE_H

namespace ksx {

class FontFace {
 public:
  explicit FontFace(FT_Face face) : face_(face) {}
  ~FontFace() { FT_Done_Face(face_); }
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_Face get() const { return face_; }

 private:
  FT_Face face_;
};

}  // namespace ksx
