#pragma once
// Older documents store some object fields in an earlier meaning; the reader brings
// them to today's meaning and remembers what was stored (PageObject::stored), and
// the writer turns them back, so that a document reads and writes unchanged.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_object.h"

namespace ksx {

// Fix-ups 1 to 6, in order, after a whole record of a version-`version` document.
void ApplyVersionFixups(PageObject& object, int32_t version);
// A Video's pressed picture of a version-22-or-older document holds a one-byte-per-pixel
// mask in its first width × height bytes: every pixel becomes 255 − its mask byte.
void ExpandVideoMask(PageObject& object);

// The values of the fields that the fix-ups change, as a version-`version` document
// stores them, and the settingsV flags as the bytes to store.
struct StoredFields {
  Rect rect;
  int32_t param1 = 0;
  int32_t style3 = 0;
  int32_t option2 = 0, option4 = 0, option5 = 0, option6 = 0, option7 = 0;
  double opacity = 0;
  uint32_t colourC = 0, colourD = 0;
  SettingsV settingsV;
  std::optional<std::string> script2;  // the stored script block of slot 2, when it differs
};
StoredFields StoredFieldsOf(const PageObject& object, int32_t version);
// The pressed picture of an old Video back in its one-byte mask form.
PictureBlock CompactVideoMask(const PageObject& object);

// Keys of PageObject::stored for values that are not fields of their own.
inline constexpr const char* kStoredScript2 = "script2";          // hex of a script block
inline constexpr const char* kStoredMaskTail = "picture3Tail";    // hex of the bytes after an old mask
inline constexpr const char* kStoredFaceName = "faceName";        // a face name too long to use

// Records `value` under `key` unless something is recorded there already.
void KeepStored(PageObject& object, const std::string& key, StoredValue value);
std::optional<int64_t> StoredInt(const PageObject& object, const std::string& key);
std::optional<std::string> StoredText(const PageObject& object, const std::string& key);

std::string HexEncode(std::span<const uint8_t> bytes);
// None when `hex` is not an even run of hex digits.
std::optional<std::vector<uint8_t>> HexDecode(std::string_view hex);

}  // namespace ksx
