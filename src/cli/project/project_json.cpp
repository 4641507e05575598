/*
 * Converts between the in-memory Document model and a JSON project text, in both directions.
 * Reading parses the text with ParsePath tracking the current field, then DecodeDocument walks
 * each object through the Decode overloads and Reader/FieldReader. It throws ProjectError with a
 * dotted field path at the first problem and takes byte data from base64, hex or files next to the
 * project. Writing runs EncodeDocument and the Encode overloads, where Writer and OutContext move
 * large data into a files folder or reduce it to size and hash. The templated *Fields lists name
 * each record's keys once, so reading and writing share the same names.
 */
#include "cli/project/project_json.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

#include "base/ansi.h"
#include "base/file_access.h"
#include "base/hash.h"
#include "cli/project/binary_files.h"
#include "document/document_reader.h"
#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "script/command_table.h"
#include "script/compiler.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Thrown inside this file only; the public calls turn it into an error line.
struct ProjectError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An empty path gives a top-level message with no "path: " prefix; the public entry points catch
// ProjectError and return what() as the error line.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw ProjectError(path.empty() ? what : path + ": " + what);
}

// Builds the dotted paths used in messages: Member("", "settings") gives "settings",
// Member("pages[0]", "name") gives "pages[0].name", and Index("pages", 2) gives "pages[2]".
std::string Member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Every conversion is declared up front: the list and field templates below call
// them for element types defined later in this file.
struct InContext;
struct OutContext;
void Decode(const Json& v, int32_t& out, const std::string& path, const InContext&);
void Decode(const Json& v, uint32_t& out, const std::string& path, const InContext&);
void Decode(const Json& v, uint8_t& out, const std::string& path, const InContext&);
void Decode(const Json& v, bool& out, const std::string& path, const InContext&);
void Decode(const Json& v, double& out, const std::string& path, const InContext&);
void Decode(const Json& v, std::string& out, const std::string& path, const InContext&);
void Decode(const Json& v, Point& out, const std::string& path, const InContext&);
void Decode(const Json& v, Rect& out, const std::string& path, const InContext&);
void Decode(const Json& v, ScriptStatement& out, const std::string& path, const InContext&);
void Decode(const Json& v, Script& out, const std::string& path, const InContext&);
void Decode(const Json& v, ObjectKind& out, const std::string& path, const InContext&);
void Decode(const Json& v, StoredValue& out, const std::string& path, const InContext&);
void Decode(const Json& v, std::map<std::string, StoredValue>& out, const std::string& path, const InContext&);
void Decode(const Json& v, FontRecord& out, const std::string& path, const InContext&);
void Decode(const Json& v, SettingsV& out, const std::string& path, const InContext&);
void Decode(const Json& v, DataBlock& out, const std::string& path, const InContext&);
void Decode(const Json& v, std::optional<MetafileBlock>& out, const std::string& path, const InContext&);
void Decode(const Json& v, std::array<Script, 6>& out, const std::string& path, const InContext&);
void Decode(const Json& v, PageObject& out, const std::string& path, const InContext&);
void Decode(const Json& v, std::vector<std::unique_ptr<PageObject>>& out, const std::string& path, const InContext&);
void Decode(const Json& v, Page& out, const std::string& path, const InContext&);
void Decode(const Json& v, std::vector<std::unique_ptr<Page>>& out, const std::string& path, const InContext&);
void Decode(const Json& v, EmbeddedEntry& out, const std::string& path, const InContext&);
void Decode(const Json& v, SecureLayer& out, const std::string& path, const InContext&);
template <typename T>
void Decode(const Json& v, std::vector<T>& out, const std::string& path, const InContext& ctx);
template <typename T, size_t N>
void Decode(const Json& v, std::array<T, N>& out, const std::string& path, const InContext& ctx);

Json Encode(int32_t v, OutContext&);
Json Encode(uint8_t v, OutContext&);
Json Encode(bool v, OutContext&);
Json Encode(double v, OutContext&);
Json Encode(int64_t v, OutContext&);
Json Encode(const std::string& v, OutContext&);
Json Encode(const Point& v, OutContext&);
Json Encode(const Rect& v, OutContext&);
Json Encode(const ScriptStatement& v, OutContext&);
Json Encode(const Script& v, OutContext&);
Json Encode(ObjectKind v, OutContext&);
Json Encode(const StoredValue& v, OutContext&);
Json Encode(const std::map<std::string, StoredValue>& v, OutContext&);
Json Encode(const FontRecord& v, OutContext&);
Json Encode(const SettingsV& v, OutContext&);
Json Encode(const DataBlock& v, OutContext&);
Json Encode(const std::optional<MetafileBlock>& v, OutContext&);
Json Encode(const PageObject& v, OutContext&);
Json Encode(const std::unique_ptr<PageObject>& v, OutContext&);
Json Encode(const Page& v, OutContext&);
Json Encode(const std::unique_ptr<Page>& v, OutContext&);
Json Encode(const EmbeddedEntry& v, OutContext&);
Json Encode(const SecureLayer& v, OutContext&);
template <typename T>
Json Encode(const std::vector<T>& list, OutContext& ctx);
template <typename T, size_t N>
Json Encode(const std::array<T, N>& list, OutContext& ctx);

// ---------------------------------------------------------------------------------
// Picture slots: which layouts each may hold and what a project gets by default.

enum class Slot { Background, Object, Mask, Backdrop };

struct LayoutName {
  BlockLayout layout;
  std::string_view name;
};
// Both directions map names through this table: LayoutToName when writing and DecodePicture's
// search when reading, so a layout not listed here can't be read back by name.
constexpr LayoutName kLayouts[] = {
    {BlockLayout::Raw, "Raw"},
    {BlockLayout::FirstRaw, "FirstRaw"},
    {BlockLayout::FirstZlibRaw, "FirstZlibRaw"},
    {BlockLayout::FirstZlib, "FirstZlib"},
    {BlockLayout::FirstJpeg, "FirstJpeg"},
    {BlockLayout::SecondStored, "SecondStored"},
    {BlockLayout::SecondZlib, "SecondZlib"},
    {BlockLayout::SecondJpeg, "SecondJpeg"},
    {BlockLayout::SecondRaw1, "SecondRaw1"},
    {BlockLayout::SecondRaw2, "SecondRaw2"},
    {BlockLayout::BackdropRaw, "BackdropRaw"},
    {BlockLayout::BackdropJpeg, "BackdropJpeg"},
};

// A layout missing from kLayouts is written as "Raw", so such a picture reads back with the Raw
// layout.
std::string_view LayoutToName(BlockLayout layout) {
  for (const auto& l : kLayouts)
    if (l.layout == layout) return l.name;
  return "Raw";
}

bool IsJpegLayout(BlockLayout l) {
  return l == BlockLayout::FirstJpeg || l == BlockLayout::SecondJpeg || l == BlockLayout::BackdropJpeg;
}

// The Object and Mask cases use a range test, so they accept every layout the BlockLayout enum
// declares from SecondStored to SecondRaw2 inclusive; reordering the enum changes what these slots
// accept.
bool SlotHolds(Slot slot, BlockLayout l) {
  switch (slot) {
    case Slot::Background:
      return l == BlockLayout::Raw || l == BlockLayout::FirstRaw || l == BlockLayout::FirstZlibRaw ||
             l == BlockLayout::FirstZlib || l == BlockLayout::FirstJpeg;
    case Slot::Object:
      return l == BlockLayout::Raw || (l >= BlockLayout::SecondStored && l <= BlockLayout::SecondRaw2);
    case Slot::Mask:
      return l >= BlockLayout::SecondStored && l <= BlockLayout::SecondRaw2;
    case Slot::Backdrop:
      return l == BlockLayout::BackdropRaw || l == BlockLayout::BackdropJpeg;
  }
  return false;
}

// Used when a picture gives no layout. A JPEG file gets a JPEG layout so its bytes can be kept,
// and any other source gets the raw form; a mask always gets SecondZlib, whatever the file is.
BlockLayout DefaultLayout(Slot slot, bool jpegFile) {
  switch (slot) {
    case Slot::Background:
      return jpegFile ? BlockLayout::FirstJpeg : BlockLayout::Raw;
    case Slot::Object:
      return jpegFile ? BlockLayout::SecondJpeg : BlockLayout::Raw;
    case Slot::Mask:
      return BlockLayout::SecondZlib;
    case Slot::Backdrop:
      return jpegFile ? BlockLayout::BackdropJpeg : BlockLayout::BackdropRaw;
  }
  return BlockLayout::Raw;
}

// Used only in DecodePicture's "cannot hold" message.
const char* SlotName(Slot slot) {
  switch (slot) {
    case Slot::Background: return "a page background";
    case Slot::Object: return "an object picture";
    case Slot::Mask: return "a mask";
    case Slot::Backdrop: return "the backdrop image";
  }
  return "";
}

// ---------------------------------------------------------------------------------
// Reading JSON into the model.

struct InContext {
  // Folder of the project file; relative file references in the JSON are resolved against it.
  fs::path baseDir;
  // Absolute paths are used as they are. A failed read throws with `path`, the JSON field, so the
  // message names both the field and the file that was tried.
  std::vector<uint8_t> load(const std::string& path, const std::string& file) const {
    fs::path p = fs::path(file);
    if (p.is_relative()) p = baseDir / p;
    auto bytes = ReadBinaryFile(p);
    if (!bytes) Fail(path, "cannot read file " + p.string());
    return std::move(*bytes);
  }
};

// The JSON library keeps large non-negative integers as unsigned, so both kinds are handled. An
// unsigned value above INT64_MAX fails before the range check, and floats such as 1.5 or 2.0 are
// refused as not integers.
int64_t DecodeInteger(const Json& v, const std::string& path, int64_t lo, int64_t hi) {
  int64_t value = 0;
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) Fail(path, "number out of range");
    value = int64_t(u);
  } else if (v.is_number_integer()) {
    value = v.get<int64_t>();
  } else {
    Fail(path, "expected an integer, got " + v.dump());
  }
  if (value < lo || value > hi)
    Fail(path, "number " + std::to_string(value) + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  return value;
}

// 32-bit fields are u32 on disk: either the signed or the unsigned reading is accepted.
void Decode(const Json& v, int32_t& out, const std::string& path, const InContext&) {
  // The range is INT32_MIN..UINT32_MAX, and the value then passes through uint32_t: 4294967295 and
  // -1 both become -1 in an int32_t field, and both become 4294967295 in a uint32_t field.
  out = int32_t(uint32_t(DecodeInteger(v, path, INT32_MIN, UINT32_MAX)));
}
void Decode(const Json& v, uint32_t& out, const std::string& path, const InContext&) {
  out = uint32_t(DecodeInteger(v, path, INT32_MIN, UINT32_MAX));
}
void Decode(const Json& v, uint8_t& out, const std::string& path, const InContext&) {
  // Values outside 0..255 are refused instead of wrapping.
  out = uint8_t(DecodeInteger(v, path, 0, 255));
}
void Decode(const Json& v, bool& out, const std::string& path, const InContext&) {
  if (!v.is_boolean()) Fail(path, "expected true or false, got " + v.dump());
  out = v.get<bool>();
}

// Doubles JSON cannot hold (NaN, infinities) travel as their bit pattern.
uint64_t ParseBits(const Json& v, const std::string& path) {
  // The object must hold exactly the one member "bits"; anything else, a bare string included,
  // gets the same error.
  const Json* bits = v.is_object() && v.size() == 1 && v.contains("bits") ? &v["bits"] : nullptr;
  if (!bits || !bits->is_string()) Fail(path, "expected a number or {\"bits\": \"<16 hex digits>\"}");
  const std::string s = bits->get<std::string>();
  if (s.size() != 16 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail(path, "bits must be 16 hexadecimal digits");
  // The length and digit checks above mean stoull can't throw here, since 16 hex digits always fit
  // in 64 bits.
  return std::stoull(s, nullptr, 16);
}

void Decode(const Json& v, double& out, const std::string& path, const InContext&) {
  if (v.is_number()) {
    out = v.get<double>();
    return;
  }
  // Example: {"bits": "7ff0000000000000"} copies that pattern unchanged into the double, which
  // IEEE 754 reads as positive infinity; NaN payloads come through the same way, which a plain
  // JSON number could not carry.
  const uint64_t bits = ParseBits(v, path);
  std::memcpy(&out, &bits, sizeof out);
}

void Decode(const Json& v, std::string& out, const std::string& path, const InContext&) {
  if (!v.is_string()) Fail(path, "expected a text, got " + v.dump());
  // JSON text is UTF-8 and the model holds ANSI text; Encode converts back with AnsiToUtf8.
  out = Utf8ToAnsi(v.get_ref<const std::string&>());
}

void Decode(const Json& v, Point& out, const std::string& path, const InContext& ctx) {
  if (!v.is_array() || v.size() != 2) Fail(path, "expected [x, y]");
  Decode(v[0], out.x, path, ctx);
  Decode(v[1], out.y, path, ctx);
}

void Decode(const Json& v, Rect& out, const std::string& path, const InContext& ctx) {
  if (!v.is_array() || v.size() != 4) Fail(path, "expected [left, top, right, bottom]");
  Decode(v[0], out.left, path, ctx);
  Decode(v[1], out.top, path, ctx);
  Decode(v[2], out.right, path, ctx);
  Decode(v[3], out.bottom, path, ctx);
}

template <typename T>
void Decode(const Json& v, std::vector<T>& out, const std::string& path, const InContext& ctx) {
  // Elements are default-constructed first, then each is decoded with its index in the path, so an
  // error reads like "pages[3].objects[0].rect".
  if (!v.is_array()) Fail(path, "expected a list");
  out.clear();
  out.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) Decode(v[i], out[i], Index(path, i), ctx);
}

template <typename T, size_t N>
void Decode(const Json& v, std::array<T, N>& out, const std::string& path, const InContext& ctx) {
  // A shorter list is allowed: `out = {}` resets every slot first, so slots past the end of the
  // list are value-initialised instead of keeping old values.
  if (!v.is_array() || v.size() > N) Fail(path, "expected a list of at most " + std::to_string(N) + " values");
  out = {};
  for (size_t i = 0; i < v.size(); ++i) Decode(v[i], out[i], Index(path, i), ctx);
}

// An object's fields, read one by one; a field nobody asked for is an error, so a
// misspelt name never goes unnoticed.
class Reader {
 public:
  // Refuses a non-object at once. It keeps references to `j` and `ctx`, so it must not outlive the
  // JSON value it reads.
  Reader(const Json& j, std::string path, const InContext& ctx) : j_(j), path_(std::move(path)), ctx_(ctx) {
    if (!j.is_object()) Fail(path_, "expected an object, got " + j.dump());
  }

  const std::string& path() const { return path_; }
  const InContext& ctx() const { return ctx_; }
  std::string at(std::string_view key) const { return Member(path_, key); }

  // The value of `key`, marked as used; none when absent or null.
  const Json* take(std::string_view key) {
    // The key counts as used even when it is absent or null, so finish() only objects to keys in
    // the JSON that nobody asked for; a null value reads as absent and leaves the field unchanged.
    used_.insert(std::string(key));
    auto it = j_.find(std::string(key));
    if (it == j_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  // Reports presence without marking the key used; callers check it first to learn whether a
  // default must be filled in later.
  bool has(std::string_view key) const {
    auto it = j_.find(std::string(key));
    return it != j_.end() && !it->is_null();
  }

  template <typename T>
  void operator()(std::string_view key, T& value) {
    // An absent or null key leaves `value` untouched, which is how defaults set before a Reader
    // runs are kept.
    if (const Json* v = take(key)) Decode(*v, value, at(key), ctx_);
  }

  // Colours: a COLORREF number, or "#RRGGBB".
  void colour(std::string_view key, uint32_t& value) {
    const Json* v = take(key);
    if (!v) return;
    // Example: "#FF8000" passes the checks, gives rgb 0xFF8000 and is passed to Rgb as red 0xFF,
    // green 0x80, blue 0x00; a number instead goes through the ordinary uint32 decode unchanged.
    if (v->is_string()) {
      const std::string s = v->get<std::string>();
      if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        Fail(at(key), "colour must be a number or \"#RRGGBB\", got \"" + s + "\"");
      const uint32_t rgb = uint32_t(std::stoul(s.substr(1), nullptr, 16));
      value = Rgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
      return;
    }
    Decode(*v, value, at(key), ctx_);
  }
  void colour(std::string_view key, int32_t& value) {
    // The current value is passed in so that an absent key leaves it as it was, then it is
    // converted back bit for bit.
    uint32_t u = uint32_t(value);
    colour(key, u);
    value = int32_t(u);
  }

  // Must run after every field has been requested. A key the JSON holds that nobody took throws
  // here, for example a misspelt "captoin".
  void finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!used_.count(it.key())) Fail(path_, "unknown field \"" + it.key() + "\"");
  }

 private:
  const Json& j_;
  std::string path_;
  const InContext& ctx_;
  // Every key requested through take(), whether present or not.
  std::set<std::string> used_;
};

// ---------------------------------------------------------------------------------
// Byte data: base64 text inline, or {"file": path}. A dump without a files folder
// writes {"bytes": n, "hash": h} for large data, which cannot be built back.

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with '=' padding. Example: bytes 4D 61 6E make n = 0x4D616E, whose 6-bit groups
// 19, 22, 5, 46 give "TWFu"; the single byte 4D gives "TQ==", with the missing groups replaced by
// padding.
std::string Base64(std::span<const uint8_t> in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    const uint32_t n = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                       (i + 2 < in.size() ? uint32_t(in[i + 2]) : 0);
    out += kBase64[n >> 18 & 63];
    out += kBase64[n >> 12 & 63];
    out += i + 1 < in.size() ? kBase64[n >> 6 & 63] : '=';
    out += i + 2 < in.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

// Needs input whose length is a multiple of 4. Padding may appear only in the last group, at its
// third or fourth character, and only '=' may follow a '='. Each '=' still shifts n by six bits so
// the data bytes stay in place; one or two pads drop one or two output bytes.
std::optional<std::vector<uint8_t>> FromBase64(std::string_view s) {
  if (s.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(s.size() / 4 * 3);
  for (size_t i = 0; i < s.size(); i += 4) {
    uint32_t n = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = s[i + k];
      // The NUL test matters because strchr finds the terminating NUL of kBase64 when c is '\0',
      // which would otherwise be taken as the value 64.
      const char* p = c ? std::strchr(kBase64, c) : nullptr;
      if (c == '=' && i + 4 == s.size() && k >= 2) {
        ++pad;
        n <<= 6;
        continue;
      }
      if (!p || pad) return std::nullopt;
      n = n << 6 | uint32_t(p - kBase64);
    }
    out.push_back(uint8_t(n >> 16));
    if (pad < 2) out.push_back(uint8_t(n >> 8));
    if (pad < 1) out.push_back(uint8_t(n));
  }
  return out;
}

// Example: "0aFF" gives {0x0A, 0xFF}; an odd length or any non-hex character gives no value.
std::optional<std::vector<uint8_t>> FromHex(std::string_view s) {
  if (s.size() % 2 != 0 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
    return std::nullopt;
  std::vector<uint8_t> out(s.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(std::stoul(std::string(s.substr(i * 2, 2)), nullptr, 16));
  return out;
}

// An empty base64 text gives empty data. The {"file": ...} form is read by its own Reader, so any
// member besides "file" is an error.
std::vector<uint8_t> DecodeBytes(const Json& v, const std::string& path, const InContext& ctx) {
  if (v.is_string()) {
    auto bytes = FromBase64(v.get_ref<const std::string&>());
    if (!bytes) Fail(path, "expected base64 data");
    return std::move(*bytes);
  }
  if (v.is_object() && v.contains("file")) {
    Reader r(v, path, ctx);
    std::string file;
    r("file", file);
    r.finish();
    return ctx.load(path, AnsiToUtf8(file));
  }
  if (v.is_object() && v.contains("bytes")) {
    // A dump's size-and-hash description is accepted only when it describes zero bytes, since then
    // there is nothing to rebuild; the hash is not checked.
    if (v["bytes"] == 0) return {};
    Fail(path, "data given only by size and hash; dump with --files to keep the bytes");
  }
  Fail(path, "expected base64 data or {\"file\": path}");
}

// ---------------------------------------------------------------------------------
// Statements, scripts, pictures and the other structured values.

void Decode(const Json& v, ScriptStatement& s, const std::string& path, const InContext& ctx) {
  // argCount's presence is noted before any field is read, because when it is absent the count
  // comes from the command table row of the final kind, once every field is in.
  Reader r(v, path, ctx);
  bool argCountGiven = r.has("argCount");
  // kind may be a command name, looked up in CommandTable after conversion to ANSI, or a raw
  // number; an unknown name fails, while an unknown number is kept.
  if (const Json* kind = r.take("kind")) {
    if (kind->is_string()) {
      const std::string name = kind->get<std::string>();
      const CommandRow* row = CommandTable::FindByName(Utf8ToAnsi(name));
      if (!row) Fail(r.at("kind"), "unknown command \"" + name + "\"");
      s.kind = row->id;
    } else {
      Decode(*kind, s.kind, r.at("kind"), ctx);
    }
  }
  r("objectArg", s.objectArg);
  r("text", s.text);
  r("limit", s.limit);
  r("spareText", s.spareText);
  r("spareInt", s.spareInt);
  r("argCount", s.argCount);
  r("spareReal", s.spareReal);
  r("ignored", s.ignored);
  r.finish();
  if (!argCountGiven)
    if (const CommandRow* row = CommandTable::FindById(s.kind)) s.argCount = row->argCount;
}

// A compiler message on one line: its own lines joined, with the source line first.
std::string OneLine(const CompilerMessage& m) {
  std::string out = m.line > 0 ? "line " + std::to_string(m.line) + ": " : "";
  std::string_view text = m.text;
  for (bool first = true; !text.empty(); first = false) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view part = Trim(text.substr(0, end));
    if (!first && !part.empty()) out += ": ";
    out += AnsiToUtf8(part);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

// Script source text, as one text or a list of lines, compiled as the player compiles
// it; a project whose script does not compile cleanly does not build.
void CompileSource(const Json& v, Script& script, const std::string& path, const InContext& ctx) {
  // A list of lines gets "\r\n" after every line, the last one included; a single text is compiled
  // as given.
  std::string text;
  if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) {
      std::string line;
      Decode(v[i], line, Index(path, i), ctx);
      text += line + "\r\n";
    }
  } else {
    Decode(v, text, path, ctx);
  }
  std::vector<CompilerMessage> messages;
  // Messages are collected only to build the error; on success this returns at once with `script`
  // filled in by compile.
  if (compile(script, text, true, [&](const CompilerMessage& m) { messages.push_back(m); })) return;
  std::string error = "script does not compile: ";
  // Only the first message is shown, with a count of the others; a failure with no message at all
  // is reported as unbalanced blocks.
  error += messages.empty() ? std::string("unbalanced blocks") : OneLine(messages.front());
  if (messages.size() > 1) error += " (and " + std::to_string(messages.size() - 1) + " more messages)";
  Fail(path, error);
}

// A script is a list of statements, {"statements": [...], "trailer": n}, or its source
// text: a text, or {"source": text or list of lines, "trailer": n}.
void Decode(const Json& v, Script& script, const std::string& path, const InContext& ctx) {
  // Reset first, so fields the chosen form leaves out end at Script's defaults instead of keeping
  // earlier contents.
  script = Script{};
  if (v.is_array()) {
    Decode(v, script.statements, path, ctx);
    return;
  }
  if (v.is_string()) {
    CompileSource(v, script, path, ctx);
    return;
  }
  Reader r(v, path, ctx);
  // Checked before either key is taken, so the conflict is reported instead of one silently
  // overriding the other.
  if (r.has("source") && r.has("statements")) Fail(path, "give either \"source\" or \"statements\", not both");
  if (const Json* source = r.take("source")) CompileSource(*source, script, r.at("source"), ctx);
  r("statements", script.statements);
  r("trailer", script.trailer);
  r.finish();
}

void Decode(const Json& v, ObjectKind& kind, const std::string& path, const InContext& ctx) {
  if (v.is_string()) {
    const std::string name = v.get<std::string>();
    kind = ObjectKindFromName(name);
    if (kind == ObjectKind::None) Fail(path, "unknown object kind \"" + name + "\"");
    return;
  }
  int32_t n = 0;
  Decode(v, n, path, ctx);
  // A number is cast with no check that it names a kind, so unnamed kinds in a dump come back
  // unchanged.
  kind = ObjectKind(n);
}

void Decode(const Json& v, StoredValue& out, const std::string& path, const InContext& ctx) {
  // The JSON number kind picks the variant: 2.0 stays a double and 2 becomes an int64. Anything
  // else that is not a string must be the {"bits": ...} form of a double.
  if (v.is_number_float()) {
    out = v.get<double>();
  } else if (v.is_number()) {
    out = DecodeInteger(v, path, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  } else if (v.is_string()) {
    out = Utf8ToAnsi(v.get_ref<const std::string&>());
  } else {
    double d = 0;
    Decode(v, d, path, ctx);
    out = d;
  }
}

void Decode(const Json& v, std::map<std::string, StoredValue>& out, const std::string& path, const InContext& ctx) {
  if (!v.is_object()) Fail(path, "expected an object");
  out.clear();
  // Keys are kept as written, with no UTF-8 to ANSI conversion, while text values are converted.
  for (auto it = v.begin(); it != v.end(); ++it) Decode(*it, out[it.key()], Member(path, it.key()), ctx);
}

// Generic over V, so the same key list drives both Reader, which fills `f`, and Writer, which
// reads it; renaming a key here changes both directions at once.
template <typename V, typename F>
void FontFields(V& v, F& f) {
  v("height", f.height);
  v("width", f.width);
  v("escapement", f.escapement);
  v("orientation", f.orientation);
  v("weight", f.weight);
  v("italic", f.italic);
  v("underline", f.underline);
  v("strikeOut", f.strikeOut);
  v("charSet", f.charSet);
  v("outPrecision", f.outPrecision);
  v("clipPrecision", f.clipPrecision);
  v("quality", f.quality);
  v("pitchAndFamily", f.pitchAndFamily);
  v("faceName", f.faceName);
}

// v8 goes through colour(), so reading accepts "#RRGGBB" for it as well as a number.
template <typename V, typename S>
void SettingsVFields(V& v, S& s) {
  v("v1", s.v1);
  v("originX", s.originX);
  v("originY", s.originY);
  v("v2", s.v2);
  v("v3", s.v3);
  v("v4", s.v4);
  v("v5", s.v5);
  v("v6", s.v6);
  v("v7", s.v7);
  v.colour("v8", s.v8);
  v("v9", s.v9);
}

void Decode(const Json& v, FontRecord& f, const std::string& path, const InContext& ctx) {
  Reader r(v, path, ctx);
  FontFields(r, f);
  r.finish();
}

void Decode(const Json& v, SettingsV& s, const std::string& path, const InContext& ctx) {
  Reader r(v, path, ctx);
  SettingsVFields(r, s);
  r.finish();
}

// JPEG files start with FF D8 FF and BMP files with "BM"; these are the only two picture file
// kinds accepted.
bool LooksLikeJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool LooksLikeBmp(std::span<const uint8_t> b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

// Builds one picture from whichever sources are given: an image file, raw "rgb" pixels, and/or a
// "block" file with the stored bytes. The sizes and hashes a dump writes only to describe data are
// taken so that finish() accepts them. Beyond that they only reveal when the data itself was left
// out.
PictureBlock DecodePicture(const Json& v, Slot slot, const std::string& path, const InContext& ctx) {
  Reader r(v, path, ctx);
  PictureBlock block;
  std::optional<BlockLayout> layout;
  if (const Json* l = r.take("layout")) {
    std::string name;
    Decode(*l, name, r.at("layout"), ctx);
    for (const auto& known : kLayouts)
      if (known.name == name) layout = known.layout;
    if (!layout) Fail(r.at("layout"), "unknown layout \"" + name + "\"");
    // The layout must suit the slot; for example BackdropJpeg given for an object picture fails
    // here.
    if (!SlotHolds(slot, *layout)) Fail(r.at("layout"), "layout " + name + " cannot hold " + SlotName(slot));
  }
  int32_t width = 0, height = 0;
  r("width", width);
  r("height", height);
  std::optional<int32_t> storedWidth, storedHeight;
  // Kept optional so that a stored size left out can later default to the decoded picture's size.
  if (r.has("storedWidth")) r("storedWidth", storedWidth.emplace());
  if (r.has("storedHeight")) r("storedHeight", storedHeight.emplace());
  std::string file, rgb, blockFile;
  r("file", file);
  r("rgb", rgb);
  r("block", blockFile);
  // What a dump says about the data; the data itself comes from the fields above.
  int64_t bytes = 0, jpegBytes = 0, storedBytes = 0;
  std::string ignoredHash;
  // A nonzero size here with no matching data source is what triggers the "dump with --files"
  // errors below.
  if (const Json* b = r.take("bytes")) bytes = DecodeInteger(*b, r.at("bytes"), 0, INT64_MAX);
  if (const Json* b = r.take("jpegBytes")) jpegBytes = DecodeInteger(*b, r.at("jpegBytes"), 0, INT64_MAX);
  if (const Json* b = r.take("storedBytes")) storedBytes = DecodeInteger(*b, r.at("storedBytes"), 0, INT64_MAX);
  r("hash", ignoredHash);
  r("jpegHash", ignoredHash);
  r("storedHash", ignoredHash);
  r.finish();

  if (!file.empty() && !rgb.empty()) Fail(path, "give either file or rgb, not both");
  if (!blockFile.empty()) block.stored = ctx.load(r.at("block"), AnsiToUtf8(blockFile));
  if (storedBytes > 0 && blockFile.empty())
    Fail(path, "the stored block is given only by size and hash; dump with --files to keep it");

  if (!file.empty()) {
    const std::vector<uint8_t> data = ctx.load(r.at("file"), AnsiToUtf8(file));
    const bool jpeg = LooksLikeJpeg(data);
    if (!jpeg && !LooksLikeBmp(data)) Fail(r.at("file"), "not a BMP or JPEG file: " + AnsiToUtf8(file));
    // With no layout given, the file's own kind picks the slot's default; a JPEG object picture
    // gets SecondJpeg.
    block.layout = layout.value_or(DefaultLayout(slot, jpeg));
    std::optional<PixelBuffer> pixels = jpeg ? LoadJpegMemory(data) : LoadBmpMemory(data);
    // JPEG bytes are kept only under a JPEG layout; a JPEG file given a raw layout keeps just its
    // decoded pixels.
    if (jpeg && IsJpegLayout(block.layout)) block.jpeg = data;
    // A JPEG that does not decode is kept as it is only when its stored block is
    // given too (a document that held it that way); otherwise it is a mistake.
    if (pixels)
      block.pixels = std::move(*pixels);
    else if (block.jpeg.empty() || block.stored.empty())
      Fail(r.at("file"), "cannot decode picture " + AnsiToUtf8(file));
  } else {
    block.layout = layout.value_or(DefaultLayout(slot, false));
    if (jpegBytes > 0) Fail(path, "the JPEG data is given only by size and hash; dump with --files to keep it");
    if (!rgb.empty()) {
      auto pixels = PixelBuffer::Make(width, height);
      if (!pixels) Fail(path, "rgb needs a width and height within the picture size limit");
      const size_t want = pixels->rgb.size();
      // Hex is chosen when the text is exactly twice the byte count, and base64 otherwise. For a 2
      // x 1 picture, want is 6: a 12-character text is read as hex and an 8-character one as
      // base64. A 12-character base64 text would hold 7 to 9 bytes, never 6, so choosing hex at
      // that length loses no valid input.
      auto data = rgb.size() == want * 2 ? FromHex(rgb) : FromBase64(rgb);
      if (!data || data->size() != want)
        Fail(r.at("rgb"), "expected " + std::to_string(want) + " bytes (width x height x 3) in hex or base64");
      pixels->rgb = std::move(*data);
      block.pixels = std::move(*pixels);
    } else if (bytes > 0 || (blockFile.empty() && int64_t(width) * height > 0)) {
      Fail(path, "picture without pixels: give file, rgb or block (a dump needs --files to keep pictures)");
    }
  }
  // The stored size defaults to the decoded pixels when there are any, and otherwise to the given
  // width and height, as for a picture given only by its block.
  block.storedWidth = storedWidth.value_or(block.hasPixels() ? block.pixels.width : width);
  block.storedHeight = storedHeight.value_or(block.hasPixels() ? block.pixels.height : height);
  return block;
}

// A reader that also knows pictures, bytes and nested lists.
class FieldReader : public Reader {
 public:
  using Reader::Reader;
  using Reader::operator();

  // Unlike operator(), this clears the old value first, so an absent or null key means no picture.
  void picture(std::string_view key, std::optional<PictureBlock>& out, Slot slot) {
    out.reset();
    if (const Json* v = take(key)) out = DecodePicture(*v, slot, at(key), ctx());
  }
  // fileHint matters only to Writer, which names the files it writes after it; the shared field
  // lists pass it to both readers and writers.
  void bytes(std::string_view key, std::vector<uint8_t>& out, std::string_view /*fileHint*/) {
    if (const Json* v = take(key)) out = DecodeBytes(*v, at(key), ctx());
  }
};

template <typename V, typename D>
void DataBlockFields(V& v, D& d) {
  v.bytes("data", d.data, "transition");
  v("packed", d.packed);
  v.bytes("stored", d.stored, "transition-stored");
}

template <typename V, typename M>
void MetafileFields(V& v, M& m) {
  v.bytes("header", m.header, "metafile-header");
  v.bytes("bits", m.bits, "metafile");
}

void Decode(const Json& v, DataBlock& d, const std::string& path, const InContext& ctx) {
  FieldReader r(v, path, ctx);
  DataBlockFields(r, d);
  r.finish();
}

void Decode(const Json& v, std::optional<MetafileBlock>& m, const std::string& path, const InContext& ctx) {
  FieldReader r(v, path, ctx);
  MetafileFields(r, m.emplace());
  r.finish();
}

// Every stored field of an object, in record order; shared by reading and writing.
template <typename V, typename O>
void ObjectFields(V& v, O& o) {
  v("kind", o.kind);
  v("formMarker", o.formMarker);
  v("rect", o.rect);
  v("name", o.name);
  v("caption", o.caption);
  v("action", o.action);
  v("actionTarget", o.actionTarget);
  v("actionParameters", o.actionParameters);
  v("actionExtra1", o.actionExtra1);
  v("actionExtra2", o.actionExtra2);
  v("actionExtra3", o.actionExtra3);
  v("param1", o.param1);
  v("param2", o.param2);
  v("param3", o.param3);
  v("param4", o.param4);
  v("param5", o.param5);
  v("hoverTarget", o.hoverTarget);
  v("hoverAction", o.hoverAction);
  v("pressTarget", o.pressTarget);
  v("pressAction", o.pressAction);
  v("pressTarget2", o.pressTarget2);
  v("pressAction2", o.pressAction2);
  v("clickable", o.clickable);
  v("isReference", o.isReference);
  v("hidden", o.hidden);
  v("initiallyHidden", o.initiallyHidden);
  v("drawable", o.drawable);
  v("option1", o.option1);
  v("option2", o.option2);
  v("option3", o.option3);
  v("option4", o.option4);
  v("option5", o.option5);
  v("option6", o.option6);
  v("opacity", o.opacity);
  v("option7", o.option7);
  v.colour("colourD", o.colourD);
  v("style1", o.style1);
  v("style2", o.style2);
  v("style3", o.style3);
  v.colour("colourA", o.colourA);
  v.colour("colourB", o.colourB);
  v.colour("colourC", o.colourC);
  v.picture("picture1", o.picture1, Slot::Object);
  v.picture("picture2", o.picture2, Slot::Object);
  v.picture("picture3", o.picture3, Slot::Object);
  v.picture("mask", o.mask, Slot::Mask);
  v("pictureExtra1", o.pictureExtra1);
  v("pictureExtra2", o.pictureExtra2);
  v("pictureExtra3", o.pictureExtra3);
  v("pictureExtra4", o.pictureExtra4);
  v("appearanceTexts", o.appearanceTexts);
  v("appearanceValues", o.appearanceValues);
  v("points", o.points);
  v("extraPoints", o.extraPoints);
  v("pointsExtra1", o.pointsExtra1);
  v("pointsExtra2", o.pointsExtra2);
  v("members", o.members);
  v("font", o.font);
  v("metafile", o.metafile);
  v("scripts", o.scripts);
  v("timerId", o.timerId);
  v.bytes("gifData", o.gifData, "gif");
  v("hasComment", o.hasComment);
  v("comment", o.comment);
  v("settingsV", o.settingsV);
  v("stored", o.stored);
}

template <typename V, typename P>
void PageFields(V& v, P& p) {
  v("name", p.name);
  v("kept2", p.kept2);
  v("kept3", p.kept3);
  v("kept4", p.kept4);
  v("cursor", p.cursor);
  v("storedCursor", p.storedCursor);
  v("backgroundImageOn", p.backgroundImageOn);
  v("useFirstPageBackground", p.useFirstPageBackground);
  v.picture("backgroundImage", p.backgroundImage, Slot::Background);
  v.colour("backgroundColour", p.backgroundColour);
  v("tileBackground", p.tileBackground);
  v("kept11", p.kept11);
  v("objects", p.objects);
  v("transitionFile", p.transitionFile);
  v("unusedTexts14", p.unusedTexts14);
  v("useMasterBackground", p.useMasterBackground);
  v("unusedValues16", p.unusedValues16);
  v("kept17", p.kept17);
  v("transitionEffect", p.transitionEffect);
  v("transitionDuration", p.transitionDuration);
  v("enterScript", p.enterScript);
  v("transitionParam1", p.transitionParam1);
  v("transitionParam2", p.transitionParam2);
  v("transitionData", p.transitionData);
  v("transitionParam3", p.transitionParam3);
  v("transitionParam4", p.transitionParam4);
  v("unusedValues21", p.unusedValues21);
  v("exitScript", p.exitScript);
}

template <typename V, typename S>
void SettingsFields(V& v, S& s) {
  v("dragWindow", s.dragWindow);
  v("backdropDisplay", s.backdropDisplay);
  v("backdropEnabled", s.backdropEnabled);
  v.colour("backdropColour", s.backdropColour);
  v("backdropImageWidth", s.backdropImageWidth);
  v("backdropImageHeight", s.backdropImageHeight);
  v("windowLayer", s.windowLayer);
  v("desktopMode", s.desktopMode);
  v("backdropFullScreen", s.backdropFullScreen);
  v("kioskMode", s.kioskMode);
  v("backdropHasImage", s.backdropHasImage);
  v.picture("backdropImage", s.backdropImage, Slot::Backdrop);
  v("title", s.title);
  v("showCaption", s.showCaption);
  v("windowBorder", s.windowBorder);
  v("windowShape", s.windowShape);
  v("pageWidth", s.pageWidth);
  v("pageHeight", s.pageHeight);
  v("lowColourAction", s.lowColourAction);
  v("lowColourDocument", s.lowColourDocument);
  v("lowColourPage", s.lowColourPage);
  v("alwaysOnTop", s.alwaysOnTop);
  v("rememberPosition", s.rememberPosition);
  v("profileSection", s.profileSection);
  v("noPalette", s.noPalette);
  v("noBackground", s.noBackground);
  v("displayModeRequest", s.displayModeRequest);
  v("displayModeForced", s.displayModeForced);
  v("displayMode", s.displayMode);
  v("processPriority", s.processPriority);
  v("minimizeBox", s.minimizeBox);
  v("maximizeBox", s.maximizeBox);
  v("resizable", s.resizable);
  v("flashHostOption", s.flashHostOption);
}

template <typename V, typename U>
void UnusedFields(V& v, U& u) {
  v("afterTitle", u.afterTitle);
  v("afterShape", u.afterShape);
  v("beforeSize", u.beforeSize);
  v("afterLowColour", u.afterLowColour);
  v("afterLowColourValue", u.afterLowColourValue);
  v("v12", u.v12);
  v("v14a", u.v14a);
  v("v14b", u.v14b);
  v("v17", u.v17);
  v("v29", u.v29);
  v("v19", u.v19);
  v("v20", u.v20);
  v("storedDisplayModeRequest", u.storedDisplayModeRequest);
  v("storedProfileSection", u.storedProfileSection);
  v("storedWindowLayer", u.storedWindowLayer);
  v("storedNoBackground", u.storedNoBackground);
}

void Decode(const Json& v, std::array<Script, 6>& scripts, const std::string& path, const InContext& ctx) {
  if (!v.is_array() || v.size() > 6) Fail(path, "expected a list of at most 6 scripts");
  scripts = {};
  for (size_t i = 0; i < v.size(); ++i) Decode(v[i], scripts[i], Index(path, i), ctx);
}

void Decode(const Json& v, PageObject& o, const std::string& path, const InContext& ctx) {
  FieldReader r(v, path, ctx);
  ObjectFields(r, o);
  r.finish();
  // Slots 1 to 3 exist only in the new record form, so a project that fills them
  // means that form.
  if (!r.has("formMarker") && (!o.scripts[0].empty() || !o.scripts[1].empty() || !o.scripts[2].empty()))
    o.formMarker = -1;
  // When hasComment is not given, the flag follows whether any comment text was given.
  if (!r.has("hasComment")) o.hasComment = o.comment.empty() ? 0 : 1;
}

void Decode(const Json& v, std::vector<std::unique_ptr<PageObject>>& out, const std::string& path,
            const InContext& ctx) {
  if (!v.is_array()) Fail(path, "expected a list of objects");
  out.clear();
  for (size_t i = 0; i < v.size(); ++i) {
    auto o = std::make_unique<PageObject>();
    Decode(v[i], *o, Index(path, i), ctx);
    out.push_back(std::move(o));
  }
}

void Decode(const Json& v, Page& p, const std::string& path, const InContext& ctx) {
  FieldReader r(v, path, ctx);
  PageFields(r, p);
  r.finish();
  // These defaults run after finish() and only for keys the JSON leaves out. backgroundImageOn
  // follows whether a background picture was given, and cursor 3 gives a stored cursor of 4, while
  // 0 or less gives 0.
  if (!r.has("backgroundImageOn")) p.backgroundImageOn = p.backgroundImage ? 1 : 0;
  // The stored cursor value is the cursor number plus one.
  if (!r.has("storedCursor")) p.storedCursor = p.cursor > 0 ? p.cursor + 1 : 0;
}

void Decode(const Json& v, std::vector<std::unique_ptr<Page>>& out, const std::string& path, const InContext& ctx) {
  if (!v.is_array()) Fail(path, "expected a list of pages");
  out.clear();
  for (size_t i = 0; i < v.size(); ++i) {
    auto p = std::make_unique<Page>();
    // The default name is set before decoding so that a "name" field replaces it; the first page
    // becomes "Page 1".
    p->name = "Page " + std::to_string(i + 1);
    Decode(v[i], *p, Index(path, i), ctx);
    out.push_back(std::move(p));
  }
}

void Decode(const Json& v, EmbeddedEntry& e, const std::string& path, const InContext& ctx) {
  FieldReader r(v, path, ctx);
  r("entryKind", e.entryKind);
  r("entryName", e.entryName);
  r("packed", e.packed);
  r.bytes("data", e.data, "");
  std::string file;
  r("file", file);
  r.bytes("stored", e.stored, "");
  r.finish();
  // A file takes the place of inline data, and giving both is refused; the file is resolved
  // against the project folder.
  if (!file.empty()) {
    if (!e.data.empty()) Fail(path, "give either file or data, not both");
    e.data = ctx.load(r.at("file"), AnsiToUtf8(file));
  }
}

void Decode(const Json& v, SecureLayer& layer, const std::string& path, const InContext& ctx) {
  FieldReader r(v, path, ctx);
  r("magic", layer.magic);
  r("secure", layer.secure);
  r("packed", layer.packed);
  r("noDocument", layer.noDocument);
  r.bytes("stored", layer.stored, "");
  r.finish();
}

void DecodeDocument(const Json& j, Document& doc, const InContext& ctx) {
  FieldReader r(j, "", ctx);
  // magic and version may each be given alone, and the other is derived from it; when both are
  // given they must agree.
  const bool magicGiven = r.has("magic"), versionGiven = r.has("version");
  r("magic", doc.magic);
  r("version", doc.version);
  if (versionGiven && doc.version < 1) Fail("version", "must be 1 or more");
  // Example: "version": 3 alone sets magic to "Kestrelix3"; the check below then needs
  // VersionFromMagic of that text to give 3 back.
  if (versionGiven && !magicGiven) doc.magic = "Kestrelix" + std::to_string(doc.version);
  if (magicGiven && !versionGiven) doc.version = VersionFromMagic(doc.magic);
  if (doc.magic.find("Kestrelix") == std::string::npos || VersionFromMagic(doc.magic) != doc.version)
    Fail("magic", "\"" + AnsiToUtf8(doc.magic) + "\" does not give version " + std::to_string(doc.version));
  r("secure", doc.secure);
  r("secureLayers", doc.secureLayers);
  // Layers without their own "magic" take the document's, which is only settled once the lines
  // above have run.
  for (size_t i = 0; i < doc.secureLayers.size(); ++i)
    if (!j["secureLayers"][i].contains("magic")) doc.secureLayers[i].magic = doc.magic;

  DocumentSettings& s = doc.settings;
  // Presence is read from the raw JSON because a Reader marks every requested key as used, present
  // or not; null members count as absent, as they do in take().
  std::set<std::string> settingsGiven, unusedGiven;
  if (const Json* settings = r.take("settings")) {
    FieldReader sr(*settings, "settings", ctx);
    SettingsFields(sr, s);
    sr.finish();
    for (auto it = settings->begin(); it != settings->end(); ++it)
      if (!it->is_null()) settingsGiven.insert(it.key());
  }
  if (const Json* unused = r.take("unused")) {
    FieldReader ur(*unused, "unused", ctx);
    UnusedFields(ur, doc.unused);
    ur.finish();
    for (auto it = unused->begin(); it != unused->end(); ++it)
      if (!it->is_null()) unusedGiven.insert(it.key());
  }
  const auto given = [](const std::set<std::string>& set, const char* key) { return set.count(key) > 0; };
  // The backdrop defaults follow the picture: backdropHasImage from whether one was given, and its
  // width and height from the picture's stored size.
  if (!given(settingsGiven, "backdropHasImage")) s.backdropHasImage = s.backdropImage ? 1 : 0;
  if (s.backdropImage && !given(settingsGiven, "backdropImageWidth")) s.backdropImageWidth = s.backdropImage->storedWidth;
  if (s.backdropImage && !given(settingsGiven, "backdropImageHeight")) s.backdropImageHeight = s.backdropImage->storedHeight;
  // Header values the reader turns into another form keep their stored form too;
  // a project that gives only the form the player uses gets the stored one from it.
  if (uint32_t(s.displayModeRequest) > 1) {
    // A request above 1, or a negative one through the unsigned compare, is a stored form. For
    // example 3 is kept as storedDisplayModeRequest, the player form becomes 1, and
    // displayModeForced turns on unless it was given.
    if (!given(unusedGiven, "storedDisplayModeRequest")) doc.unused.storedDisplayModeRequest = s.displayModeRequest;
    s.displayModeRequest = 1;
    if (!given(settingsGiven, "displayModeForced")) s.displayModeForced = true;
  }
  // This runs after the block above, so a request of 3 gives max(3, 2) = 3. A forced request of 1
  // raises the stored value to at least 2, and an unforced one copies the request.
  if (!given(unusedGiven, "storedDisplayModeRequest"))
    doc.unused.storedDisplayModeRequest = s.displayModeForced ? std::max(doc.unused.storedDisplayModeRequest, 2)
                                                              : s.displayModeRequest;
  if (!given(unusedGiven, "storedProfileSection")) doc.unused.storedProfileSection = s.profileSection;
  // Desktop mode is stored as window layer 2, whatever windowLayer says.
  if (!given(unusedGiven, "storedWindowLayer")) doc.unused.storedWindowLayer = s.desktopMode ? 2 : s.windowLayer;
  if (!given(unusedGiven, "storedNoBackground")) doc.unused.storedNoBackground = s.noBackground;

  CPageManager& m = doc.pages;
  r("pages", m.pages);
  // pageCount defaults to the list length and is set before reading, so an explicit "pageCount"
  // overrides it; hasMask below works the same way, from shapeMask.
  m.pageCount = int32_t(m.pages.size());
  r("pageCount", m.pageCount);
  m.currentPage = m.pages.empty() ? nullptr : m.pages.front().get();
  // Masters are reset before decoding into them, so an absent or null masterPage or masterLayer
  // leaves what ResetMasters made instead of earlier contents.
  m.ResetMasters();
  if (const Json* master = r.take("masterPage")) Decode(*master, *m.masterPage, "masterPage", ctx);
  if (const Json* layer = r.take("masterLayer")) Decode(*layer, *m.masterLayer, "masterLayer", ctx);
  r("shapePoints", m.shapePoints);
  r("unusedTexts", m.unusedTexts);
  r.bytes("shapeMask", m.shapeMask, "");
  m.hasMask = m.shapeMask.empty() ? 0 : 1;
  r("hasMask", m.hasMask);
  r("shapeMaskWidth", m.shapeMaskWidth);
  r("shapeMaskHeight", m.shapeMaskHeight);
  r("unusedValues", m.unusedValues);
  r("embeddedFiles", m.embeddedFiles.entries);
  // Every other top-level key has been requested by now, so any key left over is reported as
  // unknown.
  r.finish();
}

// ---------------------------------------------------------------------------------
// Writing the model as JSON.

struct OutContext {
  const DumpOptions& options;
  int counter = 0;  // numbers the files of one dump
  // Keeps only the first write failure; later writes are still attempted and the JSON is still
  // built, so the caller gets both.
  std::string error;

  // A files folder moves large data out of the JSON, from inline base64 or size-and-hash form into
  // file references.
  bool files() const { return !options.filesDir.empty(); }
  // Writes a file into the files folder; returns its reference for the JSON.
  std::string write(const std::string& name, std::span<const uint8_t> bytes) {
    const fs::path target = options.filesDir / name;
    if (!WriteBinaryFile(target, bytes) && error.empty()) error = "cannot write " + target.string();
    return reference(target);
  }
  // Moves a file the reader wrote into the files folder under `name`.
  std::string adopt(const fs::path& file, const std::string& name) {
    const fs::path target = options.filesDir / name;
    std::error_code ec;
    // Renaming moves the file the reader wrote instead of copying it, so it no longer exists at
    // its old path afterwards.
    fs::rename(file, target, ec);
    if (ec && error.empty()) error = "cannot write " + target.string() + ": " + ec.message();
    return reference(target);
  }
  std::string reference(const fs::path& target) const {
    // References are relative to refBase, or to the working directory when none is set, and use
    // '/' separators; when no relative path can be formed, the target path is used as it is.
    const fs::path base = options.refBase.empty() ? fs::current_path() : options.refBase;
    std::error_code ec;
    fs::path rel = fs::relative(target, base, ec);
    return (ec || rel.empty() ? target : rel).generic_string();
  }
};

Json Encode(int32_t v, OutContext&) { return v; }
Json Encode(uint8_t v, OutContext&) { return v; }
Json Encode(bool v, OutContext&) { return v; }
// Non-finite values take the lowercase 16-digit {"bits": ...} form that ParseBits reads back;
// finite ones stay JSON numbers.
Json Encode(double v, OutContext&) {
  if (std::isfinite(v)) return v;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
  return Json{{"bits", buf}};
}
Json Encode(const std::string& v, OutContext&) { return AnsiToUtf8(v); }
Json Encode(const Point& p, OutContext&) { return Json::array({p.x, p.y}); }
Json Encode(const Rect& r, OutContext&) { return Json::array({r.left, r.top, r.right, r.bottom}); }

template <typename T>
Json Encode(const std::vector<T>& list, OutContext& ctx) {
  Json out = Json::array();
  for (const T& item : list) out.push_back(Encode(item, ctx));
  return out;
}
template <typename T, size_t N>
Json Encode(const std::array<T, N>& list, OutContext& ctx) {
  Json out = Json::array();
  for (const T& item : list) out.push_back(Encode(item, ctx));
  return out;
}

// Data takes one of three forms. With a files folder, data over 256 bytes goes to a numbered file
// such as "transition-3.bin". Without one, data over kInlineDataLimit is only described by size
// and hash, which DecodeBytes refuses. Everything else is written inline as base64.
Json EncodeBytes(std::span<const uint8_t> bytes, std::string_view fileHint, OutContext& ctx) {
  if (ctx.files() && bytes.size() > 256)
    return Json{{"file", ctx.write(std::string(fileHint) + "-" + std::to_string(++ctx.counter) + ".bin", bytes)}};
  if (!ctx.files() && bytes.size() > kInlineDataLimit) return Json{{"bytes", bytes.size()}, {"hash", HashHex(bytes)}};
  return Base64(bytes);
}

// Counterpart of Reader for the shared field lists: each call stores one key in `out`, which the
// caller moves out when done.
class Writer {
 public:
  explicit Writer(OutContext& ctx) : ctx_(ctx) {}
  Json out = Json::object();

  template <typename T>
  void operator()(std::string_view key, const T& value) {
    out[std::string(key)] = Encode(value, ctx_);
  }
  // Colours are written as plain numbers, not as "#RRGGBB"; Reader::colour accepts either.
  void colour(std::string_view key, const uint32_t& v) { out[std::string(key)] = v; }
  void colour(std::string_view key, const int32_t& v) { out[std::string(key)] = v; }
  void bytes(std::string_view key, const std::vector<uint8_t>& v, std::string_view hint) {
    out[std::string(key)] = EncodeBytes(v, hint, ctx_);
  }
  void picture(std::string_view key, const std::optional<PictureBlock>& p, Slot slot);

 private:
  OutContext& ctx_;
};

// Always records the layout, the pixel size, and the size and hash of the pixels. storedWidth and
// storedHeight are written only when they differ from the pixel size, since DecodePicture defaults
// them from the pixels.
Json EncodePicture(const PictureBlock& b, OutContext& ctx) {
  Json j = Json::object();
  j["layout"] = LayoutToName(b.layout);
  j["width"] = b.pixels.width;
  j["height"] = b.pixels.height;
  if (b.storedWidth != b.pixels.width || b.storedHeight != b.pixels.height) {
    j["storedWidth"] = b.storedWidth;
    j["storedHeight"] = b.storedHeight;
  }
  j["bytes"] = b.pixels.rgb.size();
  j["hash"] = HashHex(b.pixels.rgb);
  if (!b.jpeg.empty()) {
    j["jpegBytes"] = b.jpeg.size();
    j["jpegHash"] = HashHex(b.jpeg);
  }
  if (!b.stored.empty()) {
    j["storedBytes"] = b.stored.size();
    j["storedHash"] = HashHex(b.stored);
  }
  // The data itself is kept only with a files folder. That means the JPEG bytes under a JPEG
  // layout, otherwise a BMP made from the pixels, plus the stored block as a .blk file. All of
  // them share one counter number, such as pic-5.jpg and pic-5.blk.
  if (ctx.files()) {
    const std::string stem = "pic-" + std::to_string(++ctx.counter);
    if (!b.jpeg.empty() && IsJpegLayout(b.layout)) {
      j["file"] = ctx.write(stem + ".jpg", b.jpeg);
    } else if (b.hasPixels()) {
      std::vector<uint8_t> bmp = PixelsToBmpFile(b.pixels);
      j["file"] = ctx.write(stem + ".bmp", bmp);
    }
    if (!b.stored.empty()) j["block"] = ctx.write(stem + ".blk", b.stored);
  }
  return j;
}

void Writer::picture(std::string_view key, const std::optional<PictureBlock>& p, Slot) {
  out[std::string(key)] = p ? EncodePicture(*p, ctx_) : Json(nullptr);
}

// kind is written by command name when the table knows it, matching what Decode accepts. argCount
// is always written, so reading back never replaces it with the table's count.
Json Encode(const ScriptStatement& s, OutContext& ctx) {
  Json j = Json::object();
  if (const CommandRow* row = CommandTable::FindById(s.kind))
    j["kind"] = std::string(row->name);
  else
    j["kind"] = s.kind;
  j["objectArg"] = Encode(s.objectArg, ctx);
  j["text"] = Encode(s.text, ctx);
  j["limit"] = Encode(s.limit, ctx);
  j["spareText"] = Encode(s.spareText, ctx);
  j["spareInt"] = s.spareInt;
  j["argCount"] = s.argCount;
  j["spareReal"] = Encode(s.spareReal, ctx);
  j["ignored"] = s.ignored;
  return j;
}

Json Encode(const Script& s, OutContext& ctx) {
  Json statements = Encode(s.statements, ctx);
  // A trailer of -1 is written as the bare statement list; any other value needs the object form
  // to carry it.
  if (s.trailer == -1) return statements;
  return Json{{"statements", std::move(statements)}, {"trailer", s.trailer}};
}

Json Encode(ObjectKind kind, OutContext&) {
  const std::string_view name = ObjectKindName(kind);
  // Kinds without a name are written as their number, which Decode accepts.
  if (name.empty()) return int32_t(kind);
  return std::string(name);
}

// Dispatches on the alternative held, so doubles, int64 values and texts each keep their own JSON
// kind.
Json Encode(const StoredValue& v, OutContext& ctx) {
  return std::visit([&](const auto& x) { return Encode(x, ctx); }, v);
}
Json Encode(int64_t v, OutContext&) { return v; }

Json Encode(const std::map<std::string, StoredValue>& m, OutContext& ctx) {
  Json j = Json::object();
  for (const auto& [key, value] : m) j[key] = Encode(value, ctx);
  return j;
}

Json Encode(const FontRecord& f, OutContext& ctx) {
  Writer w(ctx);
  FontFields(w, f);
  return std::move(w.out);
}

Json Encode(const SettingsV& s, OutContext& ctx) {
  Writer w(ctx);
  SettingsVFields(w, s);
  return std::move(w.out);
}

Json Encode(const DataBlock& d, OutContext& ctx) {
  Writer w(ctx);
  DataBlockFields(w, d);
  return std::move(w.out);
}

Json Encode(const std::optional<MetafileBlock>& m, OutContext& ctx) {
  if (!m) return nullptr;
  Writer w(ctx);
  MetafileFields(w, *m);
  return std::move(w.out);
}

Json Encode(const PageObject& o, OutContext& ctx) {
  Writer w(ctx);
  ObjectFields(w, o);
  return std::move(w.out);
}

Json Encode(const std::unique_ptr<PageObject>& o, OutContext& ctx) { return Encode(*o, ctx); }

Json Encode(const Page& p, OutContext& ctx) {
  Writer w(ctx);
  PageFields(w, p);
  return std::move(w.out);
}

Json Encode(const std::unique_ptr<Page>& p, OutContext& ctx) { return Encode(*p, ctx); }

// Every byte other than a letter, digit, '.', '-' or '_' becomes '_', and the result is cut to 60
// characters, so "my photo.jpg" gives "my_photo.jpg". The uint8_t cast keeps isalnum defined for
// bytes above 127.
std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) out += std::isalnum(uint8_t(c)) || c == '.' || c == '-' || c == '_' ? c : '_';
  return out.substr(0, 60);
}

// The data of an entry the reader streamed into a file instead of holding it: shown
// as EncodeBytes shows data, reading the file piece by piece.
Json EncodeFileData(const std::string& path) {
  const ReadableFile file = OpenForReading(path, UINT64_MAX);
  if (!file) return Json{{"bytes", 0}, {"hash", "unreadable"}};
  // Pieces are at most 1 MiB, and the FNV-1a hash is carried from piece to piece so that it covers
  // the whole file.
  std::vector<uint8_t> piece(std::min<uint64_t>(file.size, 1u << 20));
  uint64_t hash = kFnv1a64Start, total = 0;
  for (ssize_t n; (n = ::read(file.fd.get(), piece.data(), piece.size())) > 0;) {
    hash = Fnv1a64(std::span(piece.data(), size_t(n)), hash);
    total += uint64_t(n);
    // A file within kInlineDataLimit that is read in a single piece comes out as base64, as small
    // data does in EncodeBytes.
    if (total <= kInlineDataLimit && total == file.size) return Base64(std::span(piece.data(), size_t(n)));
  }
  return Json{{"bytes", total}, {"hash", HashHex(hash)}};
}

// An entry streamed to writtenPath is moved into the files folder, or described by reading the
// file when there is no folder. Held data goes to a file of any size when a folder exists, and
// otherwise through EncodeBytes.
Json Encode(const EmbeddedEntry& e, OutContext& ctx) {
  Json j = Json::object();
  j["entryKind"] = e.entryKind;
  j["entryName"] = AnsiToUtf8(e.entryName);
  j["packed"] = e.packed;
  // Built from counter + 1 before the branches increment the counter, so the name carries the
  // number the counter ends on, such as "entry-4-readme.txt".
  const std::string fileName = "entry-" + std::to_string(ctx.counter + 1) + "-" + SafeFileName(e.entryName);
  if (!e.writtenPath.empty() && ctx.files()) {
    ++ctx.counter;
    j["file"] = ctx.adopt(e.writtenPath, fileName);
  } else if (!e.writtenPath.empty()) {
    j["data"] = EncodeFileData(e.writtenPath);
  } else if (ctx.files() && !e.data.empty()) {
    ++ctx.counter;
    j["file"] = ctx.write(fileName, e.data);
  } else {
    j["data"] = EncodeBytes(e.data, "entry", ctx);
  }
  j["stored"] = EncodeBytes(e.stored, "entry-stored", ctx);
  return j;
}

Json Encode(const SecureLayer& layer, OutContext& ctx) {
  Json j = Json::object();
  j["magic"] = AnsiToUtf8(layer.magic);
  j["secure"] = layer.secure;
  j["packed"] = layer.packed;
  j["noDocument"] = layer.noDocument;
  j["stored"] = EncodeBytes(layer.stored, "secure", ctx);
  return j;
}

// Key names here must match those that DecodeDocument and the field lists take, or the dump will
// not read back.
Json EncodeDocument(const Document& doc, OutContext& ctx) {
  Json j = Json::object();
  j["magic"] = AnsiToUtf8(doc.magic);
  j["version"] = doc.version;
  j["secure"] = doc.secure;
  j["secureLayers"] = Encode(doc.secureLayers, ctx);
  Writer settings(ctx);
  SettingsFields(settings, doc.settings);
  j["settings"] = std::move(settings.out);
  Writer unused(ctx);
  UnusedFields(unused, doc.unused);
  j["unused"] = std::move(unused.out);
  const CPageManager& m = doc.pages;
  j["pageCount"] = m.pageCount;
  j["pages"] = Encode(m.pages, ctx);
  // Missing masters are written as null, which the reader treats as not given.
  j["masterPage"] = m.masterPage ? Encode(*m.masterPage, ctx) : Json(nullptr);
  j["masterLayer"] = m.masterLayer ? Encode(*m.masterLayer, ctx) : Json(nullptr);
  j["shapePoints"] = Encode(m.shapePoints, ctx);
  j["unusedTexts"] = Encode(m.unusedTexts, ctx);
  j["hasMask"] = m.hasMask;
  j["shapeMaskWidth"] = m.shapeMaskWidth;
  j["shapeMaskHeight"] = m.shapeMaskHeight;
  j["shapeMask"] = EncodeBytes(m.shapeMask, "shape-mask", ctx);
  j["unusedValues"] = Encode(m.unusedValues, ctx);
  j["embeddedFiles"] = Encode(m.embeddedFiles.entries, ctx);
  return j;
}

// A list goes on one line when it holds only plain values (or lists of them).
bool InlineList(const Json& j, std::string& out) {
  // Appends as it goes and may return false partway, leaving partial text behind; Format therefore
  // builds into a scratch string and drops it on failure. An object at any depth forces the
  // multi-line form.
  if (j.is_object()) return false;
  if (!j.is_array()) {
    out += j.dump();
    return true;
  }
  out += '[';
  for (size_t i = 0; i < j.size(); ++i) {
    if (i) out += ", ";
    if (!InlineList(j[i], out)) return false;
  }
  out += ']';
  return true;
}

void Format(const Json& j, int indent, std::string& out) {
  constexpr size_t kLineWidth = 100;
  if (j.is_array()) {
    std::string line;
    // Example: [1, 2, 3] at indent 4 needs 9 + 4 = 13 columns, well under 100, so it stays on one
    // line; a list holding an object is never put on one line.
    if (InlineList(j, line) && line.size() + size_t(indent) <= kLineWidth) {
      out += line;
      return;
    }
  } else if (!j.is_object()) {
    out += j.dump();
    return;
  }
  if (j.empty()) {
    out += j.is_object() ? "{}" : "[]";
    return;
  }
  const std::string inner(size_t(indent) + 2, ' ');
  out += j.is_object() ? "{\n" : "[\n";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    // Keys go through dump() so that quotes and control characters in them are escaped.
    if (j.is_object()) out += Json(it.key()).dump() + ": ";
    Format(*it, indent + 2, out);
  }
  out += '\n' + std::string(size_t(indent), ' ') + (j.is_object() ? '}' : ']');
}

}  // namespace

std::string FormatJson(const Json& json) {
  std::string out;
  Format(json, 0, out);
  return out + "\n";
}

// The document is handed back only when decoding finishes without throwing; on any error the
// result holds only the message.
ProjectResult DocumentFromJson(const Json& project, const ProjectInput& input) {
  ProjectResult result;
  auto doc = std::make_unique<Document>();
  try {
    DecodeDocument(project, *doc, InContext{input.baseDir});
  } catch (const ProjectError& e) {
    result.error = e.what();
    return result;
  } catch (const Json::exception& e) {  // a check missed in a decoder: an error all the same
    result.error = e.what();
    return result;
  }
  result.document = std::move(doc);
  return result;
}

// Follows the parser through the text, so that an error met while parsing (a number
// out of range, a syntax error) can name the field it stands in.
class ParsePath {
 public:
  // Called by the parser for each event; returning true keeps every value. A closing bracket pops
  // its frame and then, like a plain value, advances the index of any enclosing list, since a
  // nested object or list is one element of it.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    switch (event) {
      case Event::object_start: frames_.push_back({false, {}, 0}); break;
      case Event::array_start: frames_.push_back({true, {}, 0}); break;
      case Event::key:
        // The latest key replaces the previous one in its object's frame, so the path names the
        // member being parsed.
        if (!frames_.empty() && parsed.is_string()) frames_.back().key = parsed.get<std::string>();
        break;
      case Event::object_end:
      case Event::array_end:
        if (!frames_.empty()) frames_.pop_back();
        [[fallthrough]];
      case Event::value:
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        break;
    }
    return true;
  }
  std::string path() const {
    std::string out;
    // Example: inside {"pages": [{}, {"rect": [0, x]}]} the frames give "pages[1].rect[1]"; an
    // object frame before its first key adds nothing.
    for (const Frame& f : frames_) out = f.array ? Index(out, f.index) : f.key.empty() ? out : Member(out, f.key);
    return out;
  }

 private:
  struct Frame {
    bool array = false;
    std::string key;
    size_t index = 0;
  };
  std::vector<Frame> frames_;
};

ProjectResult DocumentFromJsonText(std::string_view text, const ProjectInput& input) {
  Json j;
  ParsePath where;
  try {
    // The fourth argument makes the parser skip comments in the project text, and the third makes
    // errors throw.
    j = Json::parse(text, std::ref(where), true, true);
  } catch (const Json::exception& e) {
    ProjectResult result;
    const std::string field = where.path();
    // Example: an error inside pages[1].rect gives "pages[1].rect: not valid JSON: " followed by
    // the library's message.
    result.error = (field.empty() ? std::string() : field + ": ") + "not valid JSON: " + e.what();
    return result;
  }
  return DocumentFromJson(j, input);
}

ProjectResult LoadProjectFile(const std::filesystem::path& path) {
  auto bytes = ReadBinaryFile(path);
  if (!bytes) {
    ProjectResult result;
    result.error = "cannot read " + path.string();
    return result;
  }
  ProjectInput input;
  // Relative file references in the project are resolved against the folder that holds the project
  // file.
  input.baseDir = path.parent_path();
  return DocumentFromJsonText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), input);
}

DumpResult DocumentToJson(const Document& doc, const DumpOptions& options) {
  OutContext ctx{options, 0, {}};
  DumpResult result;
  // The folder is created before any encoding, so a failure stops the dump before any file is
  // written.
  if (ctx.files()) {
    std::error_code ec;
    fs::create_directories(options.filesDir, ec);
    if (ec) {
      result.error = "cannot create " + options.filesDir.string() + ": " + ec.message();
      return result;
    }
  }
  result.json = EncodeDocument(doc, ctx);
  // After a write error result.json is still filled, so callers must check error as well.
  result.error = ctx.error;
  return result;
}

}  // namespace ksx
