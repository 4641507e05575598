/*
 * Converts object fields between the meanings older document versions store and those the model
 * uses. ApplyVersionFixups moves old values into their current fields after a record is read,
 * first recording each overwritten value in PageObject::stored. StoredFieldsOf runs the inverse,
 * taking those recorded values back for writing while the model still derives them.
 * ExpandVideoMask and CompactVideoMask do the same for an old Video's pressed picture, and the hex
 * helpers carry byte blocks through the string-valued store.
 */
#include "document/fixups.h"

#include <algorithm>

#include "base/byte_writer.h"
#include "document/script_block.h"

namespace ksx {
namespace {

// Documents may hold any coordinate; shifting one must not overflow.
int32_t Shift(int32_t v, int32_t d) { return int32_t(uint32_t(v) + uint32_t(d)); }

void KeepInt(PageObject& o, const char* key, int64_t v) { KeepStored(o, key, StoredValue(v)); }

// The value recorded under key when it is an integer, narrowed back to 32 bits; otherwise the
// model value.
int32_t LostInt(const PageObject& o, const char* key, int32_t model) {
  auto s = StoredInt(o, key);
  return s ? int32_t(*s) : model;
}

uint32_t LostColour(const PageObject& o, const char* key, uint32_t model) {
  auto s = StoredInt(o, key);
  return s ? uint32_t(*s) : model;
}

double LostReal(const PageObject& o, const char* key, double model) {
  auto it = o.stored.find(key);
  if (it != o.stored.end())
    if (auto* d = std::get_if<double>(&it->second)) return *d;
  return model;
}

// A flag comes from a stored byte; the byte itself is written back as long as it
// still means the model's value.
int32_t FlagByte(const PageObject& o, const char* key, int32_t model) {
  auto s = StoredInt(o, key);
  // Example: a stored 7 with a model of 1 writes 7; a model changed to 0 writes 0, and an
  // unrecorded true writes 1.
  if (s && (*s != 0) == (model != 0)) return int32_t(*s);
  return model != 0 ? 1 : 0;
}

bool HasPressedPicture(const PageObject& o) { return o.picture3 && o.picture3->hasPixels(); }

}  // namespace

void KeepStored(PageObject& object, const std::string& key, StoredValue value) {
  // try_emplace leaves an existing entry alone, so when two fix-ups record the same key the first
  // value recorded wins.
  object.stored.try_emplace(key, std::move(value));
}

std::optional<int64_t> StoredInt(const PageObject& object, const std::string& key) {
  auto it = object.stored.find(key);
  if (it == object.stored.end()) return std::nullopt;
  if (auto* v = std::get_if<int64_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> StoredText(const PageObject& object, const std::string& key) {
  auto it = object.stored.find(key);
  if (it == object.stored.end()) return std::nullopt;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

std::string HexEncode(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // Lowercase digits with the high nibble first: byte 0xA5 becomes "a5".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::optional<std::vector<uint8_t>> HexDecode(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return out;
}

void ApplyVersionFixups(PageObject& o, int32_t v) {
  // Order matters: every value is recorded before it is overwritten, and option2 takes option7
  // before option7 can be set to 1.
  if (v < 22 && o.kind == ObjectKind::Video) {
    KeepInt(o, "option2", o.option2);
    KeepInt(o, "option4", o.option4);
    KeepInt(o, "option5", o.option5);
    KeepInt(o, "option6", o.option6);
    KeepInt(o, "option7", o.option7);
    KeepStored(o, "opacity", StoredValue(o.opacity));
    o.option6 = o.param4;
    o.option5 = o.param2;
    o.option4 = o.param1;
    o.param1 = 0;
    o.opacity = 1.0;
    o.option2 = o.option7;
    if (HasPressedPicture(o)) o.option7 = 1;
    // Old videos kept their play script in slot 4.
    if (o.script(2).statements != o.script(4).statements) {
      ByteWriter w;
      WriteScriptBlock(w, o.script(2));
      KeepStored(o, kStoredScript2, StoredValue(HexEncode(w.bytes())));
    }
    o.script(2).statements = o.script(4).statements;
  }
  if (v < 24 && o.kind == ObjectKind::TextBTN) {
    KeepInt(o, "colourC", o.colourC);
    KeepInt(o, "colourD", o.colourD);
    o.colourC = Rgb(0, 0, 128);
    o.colourD = Rgb(255, 255, 255);
  }
  if (v < 25 && o.kind == ObjectKind::ListBox) {
    KeepInt(o, "option6", o.option6);
    o.option6 = 1;
  }
  if (o.kind == ObjectKind::Line) {
    // Shift wraps modulo 2^32, so these steps never overflow and StoredFieldsOf undoes them
    // exactly. Example: a version-24 line (0,0,100,50) becomes (4,4,96,46) here and (4,4,97,47)
    // below.
    if (v < 25) o.rect = {Shift(o.rect.left, 4), Shift(o.rect.top, 4), Shift(o.rect.right, -4), Shift(o.rect.bottom, -4)};
    if (v < 26) o.rect = {o.rect.left, o.rect.top, Shift(o.rect.right, 1), Shift(o.rect.bottom, 1)};
  }
  // For a Video older than version 22, option7 was already recorded by the first fix-up, and
  // KeepStored keeps that earlier value.
  if (v < 27 && o.kind == ObjectKind::Video && HasPressedPicture(o)) {
    KeepInt(o, "option7", o.option7);
    o.option7 = 1;
  }
  if (v < 28 && o.kind == ObjectKind::EditBox) {
    KeepInt(o, "settingsV.v3", o.settingsV.v3);
    KeepInt(o, "param1", o.param1);
    KeepInt(o, "colourC", o.colourC);
    KeepInt(o, "style3", o.style3);
    KeepInt(o, "settingsV.v4", o.settingsV.v4);
    o.settingsV.v3 = 0;
    o.param1 = 3;
    o.colourC = 0;
    o.style3 = 0;
    o.settingsV.v4 = 1;
  }
}

void ExpandVideoMask(PageObject& o) {
  if (!HasPressedPicture(o)) return;
  std::vector<uint8_t>& rgb = o.picture3->pixels.rgb;
  // n is the pixel count. The first n bytes are the mask, and the bytes after it are recorded as
  // hex only when one of them is nonzero.
  const size_t n = rgb.size() / 3;
  const auto tail = std::span<const uint8_t>(rgb).subspan(n);
  if (std::any_of(tail.begin(), tail.end(), [](uint8_t b) { return b != 0; }))
    KeepStored(o, kStoredMaskTail, StoredValue(HexEncode(tail)));
  // The loop runs backwards because pixel i writes bytes 3i to 3i+2, all at or after i; going
  // forward, pixel 0 would overwrite mask bytes 1 and 2 before they are read. Example: mask byte 0
  // becomes 255,255,255.
  for (size_t i = n; i-- > 0;) {
    const uint8_t value = uint8_t(255 - rgb[i]);
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = value;
  }
}

PictureBlock CompactVideoMask(const PageObject& o) {
  // Works on a copy and dereferences picture3 without a check, so the object must have a pressed
  // picture.
  PictureBlock block = *o.picture3;
  std::vector<uint8_t>& rgb = block.pixels.rgb;
  const size_t n = rgb.size() / 3;
  // The tail stays all zeros unless the recorded hex decodes to exactly its length.
  std::vector<uint8_t> tail(rgb.size() - n, 0);
  if (auto hex = StoredText(o, kStoredMaskTail))
    if (auto bytes = HexDecode(*hex); bytes && bytes->size() == tail.size()) tail = std::move(*bytes);
  // Forward order is fine here, since byte 3i is read before any write reaches it. Only the first
  // channel is used, so 255,255,255 gives back mask byte 0.
  for (size_t i = 0; i < n; ++i) rgb[i] = uint8_t(255 - rgb[3 * i]);
  std::copy(tail.begin(), tail.end(), rgb.begin() + std::ptrdiff_t(n));
  return block;
}

// Starts from the model values and then undoes each fix-up that applies to the version, taking
// recorded originals where they exist.
StoredFields StoredFieldsOf(const PageObject& o, int32_t v) {
  StoredFields s;
  s.rect = o.rect;
  s.param1 = o.param1;
  s.style3 = o.style3;
  s.option2 = o.option2;
  s.option4 = o.option4;
  s.option5 = o.option5;
  s.option6 = o.option6;
  s.option7 = o.option7;
  s.opacity = o.opacity;
  s.colourC = o.colourC;
  s.colourD = o.colourD;
  s.settingsV = o.settingsV;
  SettingsV& f = s.settingsV;
  f.v1 = FlagByte(o, "settingsV.v1", o.settingsV.v1);
  f.v2 = FlagByte(o, "settingsV.v2", o.settingsV.v2);
  f.v3 = FlagByte(o, "settingsV.v3", o.settingsV.v3);
  f.v4 = FlagByte(o, "settingsV.v4", o.settingsV.v4);
  f.v6 = FlagByte(o, "settingsV.v6", o.settingsV.v6);
  f.v7 = FlagByte(o, "settingsV.v7", o.settingsV.v7);
  f.v9 = FlagByte(o, "settingsV.v9", o.settingsV.v9);

  if (v < 22 && o.kind == ObjectKind::Video) {
    // param1 and option7 moved into option4 and option2; the rest was overwritten.
    s.param1 = o.option4;
    s.option7 = o.option2;
    // Edits to option4 and option2 are therefore written as param1 and option7, while the recorded
    // originals fill the overwritten fields.
    s.option2 = LostInt(o, "option2", o.option2);
    s.option4 = LostInt(o, "option4", o.option4);
    s.option5 = LostInt(o, "option5", o.option5);
    s.option6 = LostInt(o, "option6", o.option6);
    s.opacity = LostReal(o, "opacity", o.opacity);
    // The recorded slot-2 block counts only while slot 2 still equals slot 4; once slot 2 is
    // edited, the model's block is written.
    if (o.script(2).statements == o.script(4).statements) s.script2 = StoredText(o, kStoredScript2);
  }
  if (v < 24 && o.kind == ObjectKind::TextBTN) {
    s.colourC = LostColour(o, "colourC", o.colourC);
    s.colourD = LostColour(o, "colourD", o.colourD);
  }
  if (v < 25 && o.kind == ObjectKind::ListBox) s.option6 = LostInt(o, "option6", o.option6);
  if (o.kind == ObjectKind::Line) {
    Rect& r = s.rect;
    // The line steps are undone in reverse order. Example: (4,4,97,47) of a version-24 line
    // becomes (4,4,96,46) and then (0,0,100,50).
    if (v < 26) r = {r.left, r.top, Shift(r.right, -1), Shift(r.bottom, -1)};
    if (v < 25) r = {Shift(r.left, -4), Shift(r.top, -4), Shift(r.right, 4), Shift(r.bottom, 4)};
  }
  // Versions below 22 are left out because their option7 already comes from option2 above.
  if (v >= 22 && v < 27 && o.kind == ObjectKind::Video && HasPressedPicture(o))
    s.option7 = LostInt(o, "option7", o.option7);
  if (v < 28 && o.kind == ObjectKind::EditBox) {
    // These recorded values replace the FlagByte results computed above.
    f.v3 = LostInt(o, "settingsV.v3", o.settingsV.v3);
    s.param1 = LostInt(o, "param1", o.param1);
    s.colourC = LostColour(o, "colourC", o.colourC);
    s.style3 = LostInt(o, "style3", o.style3);
    f.v4 = LostInt(o, "settingsV.v4", o.settingsV.v4);
  }
  return s;
}

}  // namespace ksx
