#pragma once
// An object's font description, laid out as the Windows LOGFONT record.
#include <cstdint>
#include <string>

namespace ksx {

struct FontRecord {
  // A stored face name keeps at most this many characters; a longer one is ignored.
  static constexpr size_t kMaxFaceName = 31;

  int32_t height = 20;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 32;  // the Swiss family
  std::string faceName = "Arial";

  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

}  // namespace ksx
