/*
 * Serialises a Document into the bytes of a KSD document. WriteBody lays out the header fields in
 * the order the document's version stores them, and WriteDocument wraps that body in each secure
 * layer, innermost first. Values the reader normalises pass through the Stored* helpers, which
 * write back the document's own stored form while it still means the model's value. Any WriteError
 * thrown on the way becomes WriteResult::error, and no bytes are returned.
 */
#include "document/document_writer.h"

#include <algorithm>
#include <string>

#include "base/byte_writer.h"
#include "document/blocks.h"
#include "document/document_reader.h"
#include "document/inflate.h"
#include "document/page_record.h"
#include "document/write_error.h"

namespace ksx {
namespace {

// The stored bytes of a layer are reused only for the document they hold.
bool InflatesTo(std::span<const uint8_t> packed, std::span<const uint8_t> plain) {
  // InflateZlibExact succeeds only when the stream fills exactly plain.size() bytes, so a stored
  // stream of another length fails before any comparison.
  std::vector<uint8_t> out(plain.size());
  return InflateZlibExact(packed, out) && std::equal(plain.begin(), plain.end(), out.begin());
}

// The stored forms of values the reader normalises, while they still mean the model's value.
int32_t StoredWindowLayer(const DocumentSettings& s, const UnusedHeaderValues& u) {
  // A model layer of 0 is written as 2 when desktop mode is on or the document stored 2; any other
  // model value is written as it stands.
  if (s.windowLayer == 0 && (s.desktopMode || u.storedWindowLayer == 2)) return 2;
  return s.windowLayer;
}

uint32_t StoredDisplayModeRequest(const DocumentSettings& s, const UnusedHeaderValues& u) {
  const uint32_t stored = uint32_t(u.storedDisplayModeRequest);
  // A stored value above 1 means forced with a request of 1. Example: a stored 5 (forced, request
  // 1) is written back as 5 while the model still says forced and 1, but an unforced model with
  // request 0 writes 0.
  const bool forced = stored > 1;
  if (forced == s.displayModeForced && (forced ? 1 : int32_t(stored)) == s.displayModeRequest) return stored;
  return s.displayModeForced ? 2 : uint32_t(s.displayModeRequest);
}

const std::string& StoredProfileSection(const DocumentSettings& s, const UnusedHeaderValues& u) {
  // An empty stored section stands for "KSX", so it is kept while the model section is still
  // "KSX".
  const bool same = u.storedProfileSection.empty() ? s.profileSection == "KSX" : u.storedProfileSection == s.profileSection;
  return same ? u.storedProfileSection : s.profileSection;
}

int32_t StoredNoBackground(const DocumentSettings& s, const UnusedHeaderValues& u) {
  // With always-on-top or the caption on, a model noBackground of 0 writes the stored value back
  // in its place.
  const bool cleared = s.alwaysOnTop != 0 || s.showCaption != 0;
  return cleared && s.noBackground == 0 ? u.storedNoBackground : s.noBackground;
}

std::vector<uint8_t> WriteBody(const Document& doc) {
  const int32_t v = doc.version;
  const DocumentSettings& s = doc.settings;
  const UnusedHeaderValues& u = doc.unused;
  ByteWriter out;
  // A magic of another version would make the document read in a layout it is not in.
  out.string(VersionFromMagic(doc.magic) == v ? doc.magic : "Kestrelix" + std::to_string(v));
  // From version 13 a secure value follows the magic; the body always stores 0 there, and nonzero
  // values belong to the layers Wrap writes.
  if (v >= 13) {
    if (doc.secure != 0) throw WriteError("the document proper stores secure 0; secure layers wrap it");
    out.u32(0);
  }
  if (v >= 8) {
    out.i32(s.dragWindow);
    out.i32(s.backdropDisplay);
    out.i32(s.backdropEnabled);
    out.u32(s.backdropColour);
    out.i32(s.backdropImageWidth);
    out.i32(s.backdropImageHeight);
    out.i32(StoredWindowLayer(s, u));
    if (v >= 10) out.i32(s.backdropFullScreen);
    out.i32(s.kioskMode);
    out.i32(s.backdropHasImage);
    if (s.backdropEnabled != 0 && s.backdropHasImage != 0) {
      if (!s.backdropImage) throw WriteError("the backdrop image is missing");
      WriteBackdropPicture(out, *s.backdropImage);
    }
  }
  out.string(s.title);
  out.i32(s.showCaption);
  out.i32(s.windowBorder);
  out.i32(u.afterTitle);
  out.i32(s.windowShape);
  if (v >= 7) out.string(u.afterShape);
  WritePageSection(out, doc.pages, v);
  out.i32(u.beforeSize);
  out.i32(s.pageWidth);
  out.i32(s.pageHeight);
  out.i32(s.lowColourAction);
  out.string(s.lowColourDocument);
  out.string(s.lowColourPage);
  for (const std::string& t : u.afterLowColour) out.string(t);
  out.i32(u.afterLowColourValue);
  if (v >= 5) {
    out.i32(s.alwaysOnTop);
    out.i32(s.rememberPosition);
    out.string(StoredProfileSection(s, u));
  }
  if (v >= 6) out.i32(s.noPalette);
  if (v >= 9) out.i32(StoredNoBackground(s, u));
  if (v >= 12)
    for (int32_t value : u.v12) out.i32(value);
  if (v >= 13) {
    out.u32(StoredDisplayModeRequest(s, u));
    out.i32(s.displayMode);
    out.i32(s.processPriority);
  }
  if (v >= 14) {
    for (const auto* list : {&u.v14a, &u.v14b}) {
      out.u32(uint32_t(list->size()));
      for (int32_t value : *list) out.i32(value);
    }
  }
  if (v >= 17)
    for (const std::string& t : u.v17) out.string(t);
  // Fields follow the layout, not version order: the version-29 string comes before the version-18
  // and version-30 values.
  if (v >= 29) out.string(u.v29);
  if (v >= 18) out.i32(s.minimizeBox);
  if (v >= 30) {
    out.i32(s.maximizeBox);
    out.i32(s.resizable);
  }
  if (v >= 19) {
    out.i32(s.flashHostOption);
    for (int32_t value : u.v19) out.i32(value);
  }
  if (v >= 20) out.i32(u.v20);
  return out.take();
}

std::vector<uint8_t> Wrap(const SecureLayer& layer, std::span<const uint8_t> plain) {
  if (VersionFromMagic(layer.magic) < 13) throw WriteError("a secure layer needs a magic of version 13 or later");
  if (layer.secure == 0) throw WriteError("a secure layer stores a secure value other than 0");
  ByteWriter out;
  out.string(layer.magic);
  out.u32(layer.secure);
  // An empty layer stores a plain size of 0 and nothing after it; WriteDocument allows this only
  // for the innermost layer.
  if (layer.noDocument) {
    out.u32(0);
    return out.take();
  }
  out.u32(uint32_t(plain.size()));
  if (!layer.packed) {
    out.u32(0);
    out.raw(plain);
    return out.take();
  }
  // The bytes read with the layer are reused only when they still unpack to exactly this body;
  // otherwise the body is deflated afresh.
  std::vector<uint8_t> packed =
      !layer.stored.empty() && InflatesTo(layer.stored, plain) ? layer.stored : DeflateZlib(plain);
  if (packed.empty()) throw WriteError("the secure layer could not be compressed");
  out.u32(uint32_t(packed.size()));
  out.raw(packed);
  return out.take();
}

}  // namespace

WriteResult WriteDocument(const Document& doc) {
  WriteResult result;
  try {
    if (doc.version < 1) throw WriteError("documents have versions from 1 up");
    const auto& layers = doc.secureLayers;
    // Only the last layer may be empty, since an empty layer has nothing inside it to wrap.
    for (size_t i = 0; i + 1 < layers.size(); ++i)
      if (layers[i].noDocument) throw WriteError("only the innermost secure layer can be empty");
    std::vector<uint8_t> bytes;
    if (layers.empty() || !layers.back().noDocument) bytes = WriteBody(doc);
    // Layers are applied from last to first, so layers[0] ends up outermost. Example: with two
    // layers, the body goes into layers[1] and that result into layers[0].
    for (size_t i = layers.size(); i-- > 0;) bytes = Wrap(layers[i], bytes);
    result.bytes = std::move(bytes);
  } catch (const WriteError& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace ksx
