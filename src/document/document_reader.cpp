/*
 * Parses a document byte stream into a Document. ReadDocument clears the pages, masters, embedded
 * files and secure layers, then LevelReader reads one level at a time. The magic string must
 * contain the magic word, and its digits give the version. From version 13 a nonzero secure value
 * wraps the rest in a layer, whose plain bytes are read again as a new level, up to
 * kMaxSecureLayers deep. readBody reads the version-gated header settings, then the page section,
 * then the trailing settings. Problems are reported through ReadOutcome as messages, stops,
 * closing requests and the truncated flag.
 */
#include "document/document_reader.h"

#include <algorithm>
#include <limits>

#include "base/byte_reader.h"
#include "base/pixels.h"
#include "document/blocks.h"
#include "document/inflate.h"
#include "document/page_record.h"
#include "document/read_context.h"

namespace ksx {
namespace {

constexpr std::string_view kMagicWord = "Kestrelix";
constexpr const char* kVersionMessage = "This file is corrupted or it was created for new version of KSX player.";
constexpr const char* kCorruptedMessage = "This file is corrupted";
constexpr const char* kSecureMessage = "Uncompression failed (Secure layer)";
// Secure layers inside secure layers: more than this is not a document.
constexpr size_t kMaxSecureLayers = 4;

template <typename Field, typename Value>
void Set(const ByteReader& in, Field& field, Value value) {
  if (in.ok()) field = Field(value);
}

class LevelReader {
 public:
  LevelReader(Document& doc, const ReadOptions& options, ReadOutcome& outcome)
      : doc_(doc), options_(options), outcome_(outcome) {}

  // The settings carry over from level to level; only displayModeForced and loadFailed are reset
  // each time a level starts.
  void read(std::span<const uint8_t> bytes, size_t depth) {
    ByteReader in(bytes);
    DocumentSettings& s = doc_.settings;
    s.displayModeForced = false;
    outcome_.loadFailed = false;

    std::string magic = in.string();
    // The magic word may appear anywhere in the string; without it the load fails, and the window
    // is asked to close unless the player is starting up.
    if (!in.ok() || magic.find(kMagicWord) == std::string::npos) {
      outcome_.loadFailed = true;
      if (!options_.startingUp) outcome_.requestClose = true;
      return;
    }
    doc_.magic = std::move(magic);
    doc_.version = VersionFromMagic(doc_.magic);
    ReadContext ctx(in, options_, outcome_, doc_.version);
    // A version of 0 means no digits follow the magic word.
    if (doc_.version == 0) {
      ctx.message(kVersionMessage);
      if (!options_.startingUp) outcome_.closeNow = true;
      return;
    }
    if (doc_.version >= 13) {
      const uint32_t secure = in.u32();
      if (!in.ok()) return endedEarly(ctx);
      if (secure != 0) return readSecureLayer(ctx, secure, depth);
    }
    doc_.secure = 0;
    readBody(ctx);
    // A reader that failed anywhere in the body marks the document truncated.
    if (!in.ok()) endedEarly(ctx);
  }

 private:
  void endedEarly(ReadContext& ctx) {
    outcome_.truncated = true;
    const auto& m = outcome_.messages;
    // Checks the messages first, so the corruption message appears only once even when several
    // levels end early.
    if (std::find(m.begin(), m.end(), kCorruptedMessage) == m.end()) ctx.message(kCorruptedMessage);
  }

  void readSecureLayer(ReadContext& ctx, uint32_t secure, size_t depth) {
    ByteReader& in = ctx.in;
    // depth counts the levels already unwrapped, so the fifth nested layer is refused.
    if (depth >= kMaxSecureLayers) return endedEarly(ctx);
    SecureLayer layer;
    layer.magic = doc_.magic;
    layer.secure = secure;
    const uint32_t plainSize = in.u32();
    if (!in.ok()) return endedEarly(ctx);
    // A plain size of 0 records the layer as an empty project, and nothing further is read.
    if (plainSize == 0) {
      layer.noDocument = true;
      doc_.secureLayers.push_back(std::move(layer));
      return;
    }
    const uint32_t packedSize = in.u32();
    if (!in.ok()) return endedEarly(ctx);
    layer.packed = packedSize != 0;
    // The layer's bytes must all be there, and no stream inflates beyond deflate's
    // ratio: anything else is refused before a buffer is made for it.
    if (!in.has(layer.packed ? packedSize : plainSize)) {
      outcome_.truncated = true;
      return ctx.message(kSecureMessage);
    }
    // An implausible ratio is reported with a message only: the layer is not recorded and
    // truncated is not set.
    if (layer.packed && !PlausiblePlainSize(packedSize, plainSize)) return ctx.message(kSecureMessage);
    std::vector<uint8_t> plain;
    if (!layer.packed) {
      auto bytes = in.raw(plainSize);
      plain.assign(bytes.begin(), bytes.end());
    } else {
      auto packed = in.raw(packedSize);
      // A failed inflate leaves what it produced; the rest of the buffer stays zero.
      plain.assign(plainSize, 0);
      // An incomplete inflate still goes on to read the partly filled buffer.
      if (!InflateZlibPartial(packed, plain).complete) ctx.message(kSecureMessage);
      if (options_.keepStored) layer.stored.assign(packed.begin(), packed.end());
    }
    doc_.secureLayers.push_back(std::move(layer));
    // Reads the plain bytes as the next level, one deeper.
    read(plain, depth + 1);
  }

  void readBody(ReadContext& ctx) {
    ByteReader& in = ctx.in;
    const int32_t v = ctx.version;
    DocumentSettings& s = doc_.settings;
    UnusedHeaderValues& u = doc_.unused;

    if (v >= 8) {
      Set(in, s.dragWindow, in.i32());
      Set(in, s.backdropDisplay, in.i32());
      Set(in, s.backdropEnabled, in.i32());
      Set(in, s.backdropColour, in.u32());
      Set(in, s.backdropImageWidth, in.i32());
      Set(in, s.backdropImageHeight, in.i32());
      const int32_t layer = in.i32();
      if (in.ok()) {
        u.storedWindowLayer = layer;
        // A stored layer of 2 becomes desktop mode with window layer 0; any other value is kept as
        // the window layer.
        s.desktopMode = layer == 2;
        s.windowLayer = layer == 2 ? 0 : layer;
      }
      if (v >= 10) Set(in, s.backdropFullScreen, in.i32());
      Set(in, s.kioskMode, in.i32());
      Set(in, s.backdropHasImage, in.i32());
      // A failed header stops before the optional backdrop image, which depends on the flags just
      // read.
      if (!in.ok()) return;
      s.backdropImage.reset();
      if (s.backdropEnabled != 0) {
        s.desktopMode = false;  // the backdrop window owns the player window
        if (s.backdropHasImage != 0) {
          s.backdropImage = ReadBackdropPicture(ctx, s.backdropImageWidth, s.backdropImageHeight);
          if (ctx.stopped()) return;
        }
      }
    }
    Set(in, s.title, in.string());
    Set(in, s.showCaption, in.i32());
    Set(in, s.windowBorder, in.i32());
    Set(in, u.afterTitle, in.i32());
    Set(in, s.windowShape, in.i32());
    if (v >= 7) Set(in, u.afterShape, in.string());
    if (!in.ok()) return;

    ReadPageSection(ctx, doc_.pages);
    if (ctx.stopped()) return;

    Set(in, u.beforeSize, in.i32());
    const int32_t width = in.i32(), height = in.i32();
    if (!in.ok()) return;
    // The back buffer is made from these: a size no buffer can take is a damaged header.
    if (!ClientAreaFits(width, height)) return ctx.stop();
    s.pageWidth = width;
    s.pageHeight = height;
    Set(in, s.lowColourAction, in.i32());
    Set(in, s.lowColourDocument, in.string());
    Set(in, s.lowColourPage, in.string());
    for (std::string& t : u.afterLowColour) Set(in, t, in.string());
    Set(in, u.afterLowColourValue, in.i32());
    if (v >= 5) {
      Set(in, s.alwaysOnTop, in.i32());
      Set(in, s.rememberPosition, in.i32());
      std::string section = in.string();
      if (in.ok()) {
        // An empty section name becomes "KSX", while the name as stored is kept for writing back.
        s.profileSection = section.empty() ? "KSX" : section;
        u.storedProfileSection = std::move(section);
      }
    }
    if (v >= 6) Set(in, s.noPalette, in.i32());
    if (v >= 9) {
      const int32_t noBackground = in.i32();
      if (in.ok()) s.noBackground = u.storedNoBackground = noBackground;
    }
    if (v >= 12)
      for (int32_t& value : u.v12) Set(in, value, in.i32());
    if (v >= 13) {
      const uint32_t request = in.u32();
      if (in.ok()) {
        u.storedDisplayModeRequest = int32_t(request);
        // A request above 1 marks the mode as forced and is clamped to 1: a stored 3 gives a
        // request of 1 with forced set, while 0 and 1 pass through unchanged.
        s.displayModeForced = request > 1;
        s.displayModeRequest = request > 1 ? 1 : int32_t(request);
      }
      Set(in, s.displayMode, in.i32());
      Set(in, s.processPriority, in.i32());
    }
    if (v >= 14) {
      if (!readValues(in, u.v14a) || !readValues(in, u.v14b)) return;
    }
    if (v >= 17)
      for (std::string& t : u.v17) Set(in, t, in.string());
    // These fields follow the order of the file rather than version order: the version-29 string
    // comes before the version-18 value, and the version-30 values come before the version-19
    // ones.
    if (v >= 29) Set(in, u.v29, in.string());
    if (v >= 18) Set(in, s.minimizeBox, in.i32());
    if (v >= 30) {
      Set(in, s.maximizeBox, in.i32());
      Set(in, s.resizable, in.i32());
    }
    if (v >= 19) {
      Set(in, s.flashHostOption, in.i32());
      for (int32_t& value : u.v19) Set(in, value, in.i32());
    }
    if (v >= 20) Set(in, u.v20, in.i32());
    // A caption or a top-most window clears noBackground; the value as stored stays in
    // storedNoBackground.
    if (s.alwaysOnTop != 0 || s.showCaption != 0) s.noBackground = 0;
  }

  // u32 n, then n × u32.
  static bool readValues(ByteReader& in, std::vector<int32_t>& values) {
    const uint32_t n = in.u32();
    // The count is checked against the bytes left before anything is allocated: with 10 bytes
    // left, n can be at most 2. fail() makes every later Set skip, and values keeps its old
    // contents.
    if (!in.ok() || n > in.remaining() / 4) {
      in.fail();
      return false;
    }
    std::vector<int32_t> read(n);
    for (int32_t& value : read) value = in.i32();
    if (!in.ok()) return false;
    values = std::move(read);
    return true;
  }

  Document& doc_;
  const ReadOptions& options_;
  ReadOutcome& outcome_;
};

}  // namespace

// Removes every occurrence of the magic word, then reads the leading decimal digits of what
// remains. "Kestrelix30" gives 30, "Kestrelix3a" gives 3, and a string with no digits gives 0.
int32_t VersionFromMagic(std::string_view magic) {
  std::string rest;
  for (size_t pos = 0; pos < magic.size();) {
    const size_t hit = magic.find(kMagicWord, pos);
    if (hit == std::string_view::npos) {
      rest.append(magic.substr(pos));
      break;
    }
    rest.append(magic.substr(pos, hit - pos));
    pos = hit + kMagicWord.size();
  }
  int64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') break;
    // Clamps at the int32 maximum, so a long run of digits cannot overflow.
    value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
  }
  return int32_t(value);
}

ReadOutcome ReadDocument(std::span<const uint8_t> bytes, Document& doc, const ReadOptions& options) {
  ReadOutcome outcome;
  // Clears the pages and layers before reading, so a failed read leaves none from an earlier
  // document; the settings and unused values are not reset here.
  doc.pages.DeleteAllPages();
  doc.pages.ResetMasters();
  doc.pages.embeddedFiles.clear();
  doc.secureLayers.clear();
  LevelReader(doc, options, outcome).read(bytes, 0);
  return outcome;
}

}  // namespace ksx
