#pragma once
// The fonts of one player: LOGFONT records realised once each through fontconfig and
// FreeType, and the font files a project installs for itself.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/font_record.h"
#include "render/fonts/font.h"

namespace ksx {

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The font for `record`, made on first use. The reference stays valid as long as the
  // cache does. Never fails: a face that cannot be found or opened falls back to the
  // default sans, and without any font file the font measures but draws nothing.
  const Font& get(const FontRecord& record);

  // The families of the scalable fonts installed and added, sorted, as Windows-1252.
  std::vector<std::string> familyNames();

  // Makes a font file's families available by name to later requests (fonts already
  // handed out stay as they are). False when the file is not a font fontconfig reads.
  bool addApplicationFont(const std::string& path);
  // Takes font files added before out again, one registration per path named; later
  // requests no longer find their families (fonts already handed out stay as they are).
  void removeApplicationFonts(std::span<const std::string> paths);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ksx
