#include "render/fonts/font_cache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ansi.h"
#include "render/fonts/face_mapping.h"
#include "render/fonts/font_face.h"

namespace ksx {
namespace {

struct FaceFile {
  std::string path;
  int index = 0;
};

// Where the default faces live on Debian, for a system whose fontconfig set-up is
// missing or finds nothing.
constexpr std::array<const char*, 2> kKnownFaceFiles = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

struct RecordLess {
  static auto key(const FontRecord& r) {
    return std::tie(r.height, r.width, r.escapement, r.orientation, r.weight, r.italic, r.underline,
                    r.strikeOut, r.charSet, r.outPrecision, r.clipPrecision, r.quality, r.pitchAndFamily,
                    r.faceName);
  }
  bool operator()(const FontRecord& a, const FontRecord& b) const { return key(a) < key(b); }
};

}  // namespace

struct FontCache::Impl {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> faces;
  std::map<FontRecord, std::unique_ptr<Font>, RecordLess> fonts;
  std::vector<std::unique_ptr<Font>> retired;  // handed out before an application font came
  std::vector<std::string> applicationFonts;  // as added, one entry per registration
  bool defaultsKnown = false;
  std::vector<FcChar8> defaultHead;

  Impl() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    // Loads the system set-up; without one it still gives an empty configuration.
    config = FcInitLoadConfigAndFonts();
  }

  ~Impl() {
    fonts.clear();
    retired.clear();
    faces.clear();
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // The best face fontconfig has for `family`. With `strict`, only a face of that
  // family or of one fontconfig's rules put in its place (as Arial's stand-ins) counts.
  std::optional<FaceFile> match(const std::string& family, bool bold, bool italic, bool strict) {
    if (!config || family.empty()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    std::optional<FaceFile> file;
    if (found && (!strict || standsFor(pattern, found))) {
      FcChar8* path = nullptr;
      int index = 0;
      if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        file = FaceFile{reinterpret_cast<const char*>(path), index};
      }
    }
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return file;
  }

  // Whether the found face's family is the one asked for or one fontconfig's rules put
  // in its place (Arial's metric twins and the like), rather than one of the defaults
  // every unknown name ends with.
  bool standsFor(FcPattern* request, FcPattern* found) {
    const FcChar8* defaults = firstDefault();
    FcChar8* wanted = nullptr;
    for (int i = 0; FcPatternGetString(request, FC_FAMILY, i, &wanted) == FcResultMatch; ++i) {
      if (i > 0 && defaults && FcStrCmpIgnoreCase(wanted, defaults) == 0) break;
      FcChar8* have = nullptr;
      for (int j = 0; FcPatternGetString(found, FC_FAMILY, j, &have) == FcResultMatch; ++j)
        if (FcStrCmpIgnoreCase(wanted, have) == 0) return true;
    }
    return false;
  }

  // The family fontconfig's rules put right after a name they know nothing about.
  const FcChar8* firstDefault() {
    if (defaultsKnown) return defaultHead.empty() ? nullptr : defaultHead.data();
    defaultsKnown = true;
    FcPattern* p = FcPatternCreate();
    if (!p) return nullptr;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("ksx unknown family"));
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcChar8* head = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 1, &head) == FcResultMatch && head)
      for (const FcChar8* c = head; *c; ++c) defaultHead.push_back(*c);
    if (!defaultHead.empty()) defaultHead.push_back(0);
    FcPatternDestroy(p);
    return defaultHead.empty() ? nullptr : defaultHead.data();
  }

  std::shared_ptr<FontFace> open(const FaceFile& file) {
    if (!library) return nullptr;
    const auto key = std::make_pair(file.path, file.index);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      FT_Done_Face(face);
      return nullptr;
    }
    auto shared = std::make_shared<FontFace>(face);
    faces.emplace(key, shared);
    return shared;
  }

  std::shared_ptr<FontFace> resolve(const FaceRequest& request) {
    std::optional<FaceFile> file = match(request.family, request.bold, request.italic, true);
    if (!file) file = match(request.fallbackFamily, request.bold, request.italic, false);
    if (file)
      if (auto face = open(*file)) return face;
    if (auto file2 = match(kDefaultSansFamily, request.bold, request.italic, false))
      if (auto face = open(*file2)) return face;
    for (const char* path : kKnownFaceFiles)
      if (auto face = open({path, 0})) return face;
    return nullptr;
  }

  // Records that resolved before may name a family that came or went: resolve them
  // again, but keep the fonts already handed out alive.
  void retireFonts() {
    for (auto& [record, font] : fonts) retired.push_back(std::move(font));
    fonts.clear();
  }
};

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {}
FontCache::~FontCache() = default;

const Font& FontCache::get(const FontRecord& record) {
  auto it = impl_->fonts.find(record);
  if (it != impl_->fonts.end()) return *it->second;
  const FaceRequest request = MapFontRecord(record);
  auto font = std::make_unique<Font>(impl_->resolve(request), record, request.height, request.bold,
                                     request.italic);
  return *impl_->fonts.emplace(record, std::move(font)).first->second;
}

std::vector<std::string> FontCache::familyNames() {
  std::vector<std::string> names;
  if (!impl_->config) return names;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* set = FcFontList(impl_->config, pattern, wanted)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
        names.push_back(Utf8ToAnsi(reinterpret_cast<const char*>(family)));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(pattern);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool FontCache::addApplicationFont(const std::string& path) {
  if (!impl_->config) return false;
  if (!FcConfigAppFontAddFile(impl_->config, reinterpret_cast<const FcChar8*>(path.c_str()))) return false;
  impl_->applicationFonts.push_back(path);
  impl_->retireFonts();
  return true;
}

void FontCache::removeApplicationFonts(std::span<const std::string> paths) {
  std::vector<std::string>& added = impl_->applicationFonts;
  bool removed = false;
  for (const std::string& path : paths) {
    const auto at = std::find(added.begin(), added.end(), path);
    if (at == added.end()) continue;
    added.erase(at);
    removed = true;
  }
  if (!removed) return;
  // fontconfig cannot take one file out of its application set: build it again from
  // the files that stay.
  FcConfigAppFontClear(impl_->config);
  for (const std::string& path : added)
    FcConfigAppFontAddFile(impl_->config, reinterpret_cast<const FcChar8*>(path.c_str()));
  impl_->retireFonts();
}

}  // namespace ksx
