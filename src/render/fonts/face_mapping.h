#pragma once
// How a LOGFONT face name, weight and pitch/family become a fontconfig request: the
// Windows core fonts go to their metric-compatible stand-ins, everything else is asked
// for by name with a generic family behind it.
#include <cstdint>
#include <string>

#include "document/font_record.h"

namespace ksx {

struct FaceRequest {
  std::string family;          // UTF-8, what fontconfig is asked for first
  std::string fallbackFamily;  // by pitch and family, when `family` is not installed
  bool bold = false;
  bool italic = false;
  int32_t height = 0;          // the LOGFONT height to realise (sign rule unchanged)
};

FaceRequest MapFontRecord(const FontRecord& record);

// The stand-in family for a LOGFONT pitch-and-family byte.
const char* GenericFamily(uint8_t pitchAndFamily);

// The family every failed lookup ends with.
inline constexpr const char* kDefaultSansFamily = "Liberation Sans";

}  // namespace ksx
