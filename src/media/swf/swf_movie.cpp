/*
 * Turns an unpacked movie body into a Movie. SplitTags cuts the body into tags, and FindTag looks
 * each tag code up in a static table of handlers. A handler reads its tag with a BitReader and
 * then either defines a dictionary character through Loader or queues frame commands on a
 * TimelineBuilder. DefineSprite reads its nested tags through the same loop with its own builder,
 * and inside a sprite only control tags run. Loader is shared by the whole load: it holds the last
 * JPEG tables, the running bitmap byte total and the deduplicated list of unsupported features.
 */
#include "media/swf/swf_movie.h"

#include <algorithm>
#include <cstring>

#include "base/ansi.h"
#include "base/pixels.h"

namespace ksx::swf {
namespace {

// Decoded bitmaps of one movie together; past it further bitmaps show as placeholders.
constexpr uint64_t kMaxMovieBitmapBytes = 2 * kMaxPixelBlockBytes;

// State shared by every tag of one load, sprites included, so JPEG tables and the bitmap budget
// carry across sprite boundaries.
struct Loader {
  Movie& movie;
  std::span<const uint8_t> jpegTables;
  // Sum of argb entry counts times 4 over every bitmap kept so far; it is compared against
  // kMaxMovieBitmapBytes.
  uint64_t bitmapBytes = 0;

  // Linear search, so each message is stored once, in order of first use.
  void report(std::string what) {
    if (std::find(movie.unsupported.begin(), movie.unsupported.end(), what) == movie.unsupported.end())
      movie.unsupported.push_back(std::move(what));
  }
  // Assigning through operator[] means a later tag with the same id replaces the earlier character
  // and destroys it.
  void define(uint16_t id, Character c) { movie.dictionary[id] = std::make_unique<Character>(std::move(c)); }
  // A bitmap that would push the total past the ceiling is dropped. For example, a 1000-entry argb
  // bitmap counts 4000 bytes, and if bitmapBytes + 4000 exceeds the ceiling, the bitmap becomes a
  // TooLarge placeholder and the total stays unchanged.
  void defineBitmap(uint16_t id, DecodedBitmap decoded) {
    if (decoded.bitmap) {
      const uint64_t bytes = uint64_t(decoded.bitmap->argb.size()) * 4;
      if (bitmapBytes + bytes > kMaxMovieBitmapBytes) {
        decoded.bitmap.reset();
        decoded.error = BitmapError::TooLarge;
      } else {
        bitmapBytes += bytes;
      }
    }
    // Covers both a decoder-side TooLarge and the movie-wide ceiling above.
    if (decoded.error == BitmapError::TooLarge) report("bitmap larger than the picture ceiling");
    if (decoded.error == BitmapError::Unsupported) report("PNG or GIF bitmap");
    // Defined even without a bitmap, so placements of this id still find a character and draw a
    // placeholder.
    define(id, BitmapCharacter{std::move(decoded.bitmap)});
  }
};

// Where control tags go: the main timeline or the sprite being read.
struct TimelineBuilder {
  // The timeline that receives finished frames: the movie's main one or a sprite's.
  Timeline& timeline;
  // Commands since the last ShowFrame; they become one frame.
  std::vector<FrameCommand> pending;

  template <class Command>
  void add(Command&& c) {
    // Builds the variant alternative from the decayed command type, so both lvalues and rvalues
    // are stored by value.
    pending.emplace_back(std::in_place_type<std::decay_t<Command>>, std::forward<Command>(c));
  }
  // clear() after the move leaves pending empty, because a moved-from vector is only guaranteed
  // valid, not empty.
  void showFrame() { timeline.frames.push_back(std::move(pending)); pending.clear(); }
  // Commands after the last ShowFrame still form a final frame; with nothing pending, no empty
  // frame is added.
  void finish() {
    if (!pending.empty()) showFrame();
  }
};

using TagHandler = void (*)(Loader&, TimelineBuilder&, BitReader&, std::span<const uint8_t>);

// Skips a reserved u16 and the combined event mask, then reads records until an events value of 0.
// The event fields are 32 bits wide from version 6 and 16 bits before, so 16-bit masks can never
// hold kEventKeyPress (0x20000).
std::vector<ClipAction> ReadClipActions(BitReader& in, int version) {
  std::vector<ClipAction> out;
  in.u16();
  auto events = [&] { return version >= 6 ? in.u32() : in.u16(); };
  events();
  while (in.ok()) {
    ClipAction a;
    a.events = events();
    if (a.events == 0) break;
    uint32_t size = in.u32();
    // For key-press records the first payload byte is the key code, and it is taken out of size so
    // that actions covers only the rest.
    if ((a.events & kEventKeyPress) && size > 0) {
      a.keyCode = in.u8();
      --size;
    }
    a.actions = in.raw(size);
    // A record whose actions run past the tag end is dropped, while earlier records are kept.
    if (in.ok()) out.push_back(a);
  }
  return out;
}

// The colour transform is optional here and is read only when bytes remain after the matrix; it
// carries no alpha (false).
void PlaceObject1(Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) {
  PlaceCommand p;
  p.character = in.u16();
  p.depth = in.u16();
  p.matrix = in.matrix();
  if (in.remaining() > 0) p.colour = in.colourTransform(false);
  if (in.ok()) t.add(std::move(p));
}

// One reader for both versions: version 2 has a single flag byte, version 3 a second one, so
// flags2 is 0 for version 2 and every version-3 branch stays off.
void PlaceObject23(Loader& l, TimelineBuilder& t, BitReader& in, int placeVersion) {
  PlaceCommand p;
  const uint8_t flags = in.u8();
  const uint8_t flags2 = placeVersion == 3 ? in.u8() : 0;
  p.move = flags & 0x01;
  p.depth = in.u16();
  // This string is read and thrown away only so that the fields after it line up; skipping the
  // read would shift the character id and everything later.
  if ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02))) in.cstring();
  if (flags & 0x02) p.character = in.u16();
  if (flags & 0x04) p.matrix = in.matrix();
  if (flags & 0x08) p.colour = in.colourTransform(true);
  if (flags & 0x10) p.ratio = in.u16();
  if (flags & 0x20) p.name = in.cstring();
  if (flags & 0x40) p.clipDepth = in.u16();
  // Once a field is skipped without being parsed, every later field is unreachable, so this flag
  // stops reading blend mode, the following byte and clip actions.
  bool actionsReadable = true;
  if (flags2 & 0x01) {
    l.report("display filters");
    actionsReadable = false;  // the filter list is not read, so what follows it cannot be found
  }
  if (actionsReadable && (flags2 & 0x02)) {
    // Values 0 and 1 are accepted silently; any higher mode is reported.
    if (in.u8() > 1) l.report("blend modes");
  }
  // Read and discarded so the clip actions that follow line up.
  if (actionsReadable && (flags2 & 0x04)) in.u8();
  if (flags & 0x80) {
    if (actionsReadable) p.clipActions = ReadClipActions(in, l.movie.header.version);
    else l.report("clip actions after display filters");
  }
  // With clip actions flagged, the command is kept even if the reader failed, since
  // ReadClipActions returns the records read before the end.
  if (in.ok() || (flags & 0x80)) t.add(std::move(p));
}

// Version 2 reads a menu flag and an action offset measured from the offset field's own position.
// Records run until a zero flag byte, with the low four bits as the ButtonState mask. Version 1
// takes the rest of the tag as one action on over-down to over-up.
void ReadButton(Loader& l, uint16_t id, BitReader& in, int version, std::span<const uint8_t> body) {
  ButtonCharacter b;
  size_t actionOffsetAt = 0;
  uint16_t actionOffset = 0;
  if (version == 2) {
    b.trackAsMenu = in.u8() & 1;
    // Positions in in and offsets in body line up because the tag handler built in from the same
    // tag data.
    actionOffsetAt = in.position();
    actionOffset = in.u16();
  }
  while (in.ok()) {
    const uint8_t flags = in.u8();
    if (flags == 0) break;
    ButtonRecord r;
    r.states = flags & 0x0F;
    r.character = in.u16();
    r.depth = in.u16();
    r.matrix = in.matrix();
    if (version == 2) r.colour = in.colourTransform(true);
    if (flags & 0x10) {
      // The filter list is not parsed, so nothing after it can be located; record reading stops
      // here.
      l.report("display filters");
      break;
    }
    // One byte read and skipped so the next record starts in the right place.
    if (flags & 0x20) in.u8();
    if (in.ok()) b.records.push_back(r);
  }
  if (version == 1) {
    b.actions.push_back({kOverDownToOverUp, 0, in.rest()});
  } else if (actionOffset) {
    // Example: id at bytes 0–1, menu flag at 2, offset field at 3, so actionOffsetAt is 3; an
    // offset of 20 puts the first condition record at byte 23.
    size_t at = actionOffsetAt + actionOffset;
    // Each condition record needs its 4-byte header (size, two condition bytes) before anything is
    // read.
    while (at + 4 <= body.size()) {
      BitReader c(body.subspan(at));
      const uint16_t size = c.u16();
      const uint8_t low = c.u8(), high = c.u8();
      ButtonAction a;
      // Nine condition bits: the low byte plus bit 0 of the high byte as bit 8, with the key code
      // in the high byte's upper seven bits. Example: low 0x08, high 0x1B gives conditions 0x108
      // and key 13.
      a.conditions = uint16_t(low | (high & 1) << 8);
      a.keyCode = high >> 1;
      const size_t start = at + 4;
      // Size counts from the record start, header included, and the end is clamped to the tag. A
      // size of 0 marks the last record, which runs to the tag end. Example: size 10 at 23 gives
      // actions over bytes 27–32.
      const size_t end = size ? std::min(body.size(), at + size) : body.size();
      // A nonzero size below 4 would end before the actions start; reading stops there.
      if (end < start) break;
      a.actions = body.subspan(start, end - start);
      b.actions.push_back(a);
      if (!size) break;
      at += size;
    }
  }
  l.define(id, std::move(b));
}

// Declared ahead because DefineSprite re-enters the tag loop for its nested tags.
void ReadTagsInto(Loader& l, TimelineBuilder& t, std::span<const uint8_t> data, bool inSprite);

// Nested tags fill a separate timeline but share the Loader, so definitions and reports still land
// on the movie. The sprite is defined only if its two header fields were readable.
void DefineSprite(Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
  const uint16_t id = in.u16();
  in.u16();  // frame count: the frames present are what plays
  SpriteCharacter sprite;
  TimelineBuilder inner{sprite.timeline, {}};
  ReadTagsInto(l, inner, in.rest(), true);
  // Commands after the sprite's last ShowFrame still become a frame.
  inner.finish();
  if (in.ok()) l.define(id, std::move(sprite));
}

// V is the shape tag version, passed through to ReadShape.
template <int V>
void DefineShape(Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
  const uint16_t id = in.u16();
  auto shape = ReadShape(in, V);
  // An unreadable shape defines nothing under its id.
  if (!shape) return;
  ShapeGeometry g = BuildGeometry(*shape);
  if (g.tooComplex) l.report("shape with more edges than drawn");
  l.define(id, ShapeCharacter{std::move(g)});
}

template <int V>
void DefineMorph(Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
  const uint16_t id = in.u16();
  // The morph reader works on the raw bytes after the id, not on this reader.
  auto morph = ReadMorph(in.rest(), V);
  if (morph) l.define(id, MorphCharacter{std::move(*morph)});
}

struct TagRow {
  uint16_t code;
  const char* name;
  // Tags with a null handler are neither reported nor read.
  TagHandler handler;  // null: read and ignored on purpose
  bool control;        // allowed inside sprites
};

// Each handler gets a reader at the tag start and the tag's raw bytes; only the button handlers
// use the raw bytes, to follow absolute offsets.
const TagRow kTags[] = {
    {1, "ShowFrame", [](Loader&, TimelineBuilder& t, BitReader&, std::span<const uint8_t>) { t.showFrame(); }, true},
    {2, "DefineShape", DefineShape<1>, false},
    {4, "PlaceObject", PlaceObject1, true},
    {5, "RemoveObject",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) {
       // The character id is read and discarded; removal goes by depth alone.
       in.u16();
       const uint16_t depth = in.u16();
       if (in.ok()) t.add(RemoveCommand{depth});
     },
     true},
    {6, "DefineBits",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       // Uses the most recent JPEGTables tag; before any has been seen, the tables span is empty.
       l.defineBitmap(id, DecodeJpegBitmap(in.rest(), l.jpegTables, {}));
     },
     false},
    {7, "DefineButton",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t> body) {
       const uint16_t id = in.u16();
       ReadButton(l, id, in, 1, body);
     },
     false},
    {8, "JPEGTables", [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) { l.jpegTables = in.rest(); },
     false},
    {9, "SetBackgroundColor",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const Rgba c = in.rgb();
       // The colour is kept only if all three bytes were read.
       if (in.ok()) l.movie.background = c;
     },
     false},
    {10, "DefineFont",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.define(id, FontCharacter{ReadFont1(in.rest())});
     },
     false},
    {11, "DefineText",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.define(id, TextCharacter{ReadStaticText(in.rest(), 1)});
     },
     false},
    {12, "DoAction",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) { t.add(ActionCommand{in.rest()}); }, true},
    {13, "DefineFontInfo",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       // Applies only to a font already defined under this id, so a FontInfo tag before its font,
       // or one naming another character kind, is ignored.
       const uint16_t id = in.u16();
       auto it = l.movie.dictionary.find(id);
       if (it != l.movie.dictionary.end())
         if (auto* f = std::get_if<FontCharacter>(it->second.get())) ReadFontInfo(in.rest(), 1, f->font);
     },
     false},
    {14, "DefineSound",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       // An unreadable definition leaves the id undefined.
       if (auto d = ReadSoundDefinition(in.rest())) l.define(id, SoundCharacter{*d});
     },
     false},
    {15, "StartSound",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) {
       SoundCommand s;
       s.sound = in.u16();
       s.info = ReadSoundInfo(in);
       if (in.ok()) t.add(s);
     },
     true},
    {17, "DefineButtonSound",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       // Fills the four sound slots of an earlier button in order. An id of 0 leaves its slot
       // empty and reads no sound info for it, and a read failure stops the loop.
       const uint16_t id = in.u16();
       auto it = l.movie.dictionary.find(id);
       auto* button = it == l.movie.dictionary.end() ? nullptr : std::get_if<ButtonCharacter>(it->second.get());
       if (!button) return;
       for (auto& slot : button->sounds) {
         const uint16_t sound = in.u16();
         if (!in.ok()) break;
         if (sound) slot = ButtonSound{sound, ReadSoundInfo(in)};
       }
     },
     false},
    {18, "SoundStreamHead",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) { t.timeline.stream = ReadStreamHead(in.rest()); },
     true},
    {19, "SoundStreamBlock",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) { t.add(StreamBlockCommand{in.rest()}); }, true},
    {20, "DefineBitsLossless",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       // The second argument selects the lossless format variant: 1 here, 2 for
       // DefineBitsLossless2.
       l.defineBitmap(id, DecodeLosslessBitmap(in.rest(), 1));
     },
     false},
    {21, "DefineBitsJPEG2",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       // This JPEG carries its own tables, so the shared JPEGTables payload is not passed.
       l.defineBitmap(id, DecodeJpegBitmap(in.rest(), {}, {}));
     },
     false},
    {22, "DefineShape2", DefineShape<2>, false},
    {24, "Protect", nullptr, false},
    {26, "PlaceObject2", [](Loader& l, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) { PlaceObject23(l, t, in, 2); },
     true},
    {28, "RemoveObject2",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) {
       const uint16_t depth = in.u16();
       if (in.ok()) t.add(RemoveCommand{depth});
     },
     true},
    {32, "DefineShape3", DefineShape<3>, false},
    {33, "DefineText2",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.define(id, TextCharacter{ReadStaticText(in.rest(), 2)});
     },
     false},
    {34, "DefineButton2",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t> body) {
       const uint16_t id = in.u16();
       ReadButton(l, id, in, 2, body);
     },
     false},
    {35, "DefineBitsJPEG3",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       // Byte count of the JPEG data; the bytes after it are the alpha data. An offset past the
       // tag end defines nothing, not even a placeholder.
       const uint32_t alphaAt = in.u32();
       const auto rest = in.rest();
       if (alphaAt > rest.size()) return;
       l.defineBitmap(id, DecodeJpegBitmap(rest.first(alphaAt), {}, rest.subspan(alphaAt)));
     },
     false},
    {36, "DefineBitsLossless2",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.defineBitmap(id, DecodeLosslessBitmap(in.rest(), 2));
     },
     false},
    {37, "DefineEditText",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.define(id, EditTextCharacter{ReadEditText(in.rest())});
     },
     false},
    {39, "DefineSprite", DefineSprite, false},
    {41, "ProductInfo", nullptr, false},
    {43, "FrameLabel",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) {
       // Labels the frame that pending commands will become: with 3 frames already shown, the
       // label points at frame 3 (0-based). The index is cut to 16 bits.
       t.timeline.labels.emplace_back(in.cstring(), uint16_t(t.timeline.frames.size()));
     },
     true},
    {45, "SoundStreamHead2",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) { t.timeline.stream = ReadStreamHead(in.rest()); },
     true},
    {46, "DefineMorphShape", DefineMorph<1>, false},
    {48, "DefineFont2",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.define(id, FontCharacter{ReadFont2(in.rest(), 2)});
     },
     false},
    {56, "ExportAssets",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       // The export count comes first, and the loop stops early once the reader fails.
       for (int n = in.u16(); n > 0 && in.ok(); --n) {
         const uint16_t id = in.u16();
         std::string name = in.cstring();
         // Names are lower-cased so lookups can ignore case; a repeated name keeps the last id.
         if (in.ok()) l.movie.exports[AnsiLower(name)] = id;
       }
     },
     false},
    {58, "EnableDebugger", nullptr, false},
    {59, "DoInitAction",
     [](Loader&, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) {
       // Marked non-control, so inside a sprite this tag is skipped; on the main timeline it joins
       // the pending frame.
       const uint16_t sprite = in.u16();
       t.add(InitActionCommand{sprite, in.rest()});
     },
     false},
    {62, "DefineFontInfo2",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       auto it = l.movie.dictionary.find(id);
       if (it != l.movie.dictionary.end())
         if (auto* f = std::get_if<FontCharacter>(it->second.get())) ReadFontInfo(in.rest(), 2, f->font);
     },
     false},
    {63, "DebugID", nullptr, false},
    {64, "EnableDebugger2", nullptr, false},
    {65, "ScriptLimits",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t depth = in.u16();
       // Only the first field is read, as a recursion limit clamped to 256; 0 keeps the default.
       if (in.ok() && depth > 0) l.movie.maxRecursion = std::min<int32_t>(depth, 256);
     },
     false},
    {66, "SetTabIndex", nullptr, false},
    {69, "FileAttributes", nullptr, false},
    {70, "PlaceObject3", [](Loader& l, TimelineBuilder& t, BitReader& in, std::span<const uint8_t>) { PlaceObject23(l, t, in, 3); },
     true},
    {73, "DefineFontAlignZones", nullptr, false},
    {74, "CSMTextSettings", nullptr, false},
    {75, "DefineFont3",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       l.define(id, FontCharacter{ReadFont2(in.rest(), 3)});
     },
     false},
    {77, "Metadata", nullptr, false},
    {83, "DefineShape4", DefineShape<4>, false},
    {84, "DefineMorphShape2", DefineMorph<2>, false},
    {86, "DefineSceneAndFrameLabelData", nullptr, false},
    {88, "DefineFontName", nullptr, false},
    {90, "DefineBitsJPEG4",
     [](Loader& l, TimelineBuilder&, BitReader& in, std::span<const uint8_t>) {
       const uint16_t id = in.u16();
       const uint32_t alphaAt = in.u32();
       in.u16();  // deblocking strength
       const auto rest = in.rest();
       // Same JPEG and alpha split as DefineBitsJPEG3, with an out-of-range offset defining
       // nothing.
       if (alphaAt > rest.size()) return;
       l.defineBitmap(id, DecodeJpegBitmap(rest.first(alphaAt), {}, rest.subspan(alphaAt)));
     },
     false},
};

// Tags this player does not do, reported by these names.
const std::pair<uint16_t, const char*> kUnsupportedTags[] = {
    {23, "button colour transforms"}, {57, "imported assets"}, {71, "imported assets"}, {60, "video"},
    {61, "video"},  {72, "ActionScript 3"}, {76, "ActionScript 3"}, {82, "ActionScript 3"},
    {78, "scaling grids"}, {87, "binary data"}, {89, "ActionScript 3"}, {91, "DefineFont4 fonts"},
};

// Linear scan over the table; a code that is not in the table gives null.
const TagRow* FindTag(uint16_t code) {
  for (const TagRow& row : kTags)
    if (row.code == code) return &row;
  return nullptr;
}

// SplitTags sets cut when the data ends inside a tag, and the tags before the cut are still
// handled.
void ReadTagsInto(Loader& l, TimelineBuilder& t, std::span<const uint8_t> data, bool inSprite) {
  bool cut = false;
  for (const Tag& tag : SplitTags(data, &cut)) {
    const TagRow* row = FindTag(tag.code);
    // Unknown tags, and non-control tags found inside a sprite, are skipped here.
    if (!row || (inSprite && !row->control)) {
      const char* name = nullptr;
      for (const auto& [code, what] : kUnsupportedTags)
        if (code == tag.code) name = what;
      if (name) l.report(name);
      else if (!row) l.report("tag " + std::to_string(tag.code));
      continue;
    }
    if (!row->handler) continue;
    BitReader in(tag.data);
    row->handler(l, t, in, tag.data);
  }
  // Only ever set, so a truncation already found by UnpackSwf, or in another sprite, is kept.
  if (cut) l.movie.truncated = true;
}

}  // namespace

// Linear scan; the first label that matches wins.
std::optional<uint16_t> Timeline::labelFrame(std::string_view label) const {
  for (const auto& [name, frame] : labels)
    if (AnsiEqualsIgnoreCase(name, label)) return frame;
  return std::nullopt;
}

// The body is moved into the movie before any span is taken, so every span stored in characters
// and commands points into the movie's own buffer.
std::unique_ptr<Movie> LoadMovie(std::span<const uint8_t> file) {
  auto unpacked = UnpackSwf(file);
  if (!unpacked) return nullptr;
  auto movie = std::make_unique<Movie>();
  movie->header = unpacked->header;
  movie->truncated = unpacked->truncated;
  movie->body = std::move(unpacked->body);
  Loader loader{*movie, {}, 0};
  TimelineBuilder main{movie->timeline, {}};
  // Tags start after the header, at tagsOffset into the unpacked body.
  ReadTagsInto(loader, main, std::span<const uint8_t>(movie->body).subspan(unpacked->tagsOffset), false);
  // A movie cut short is still returned with whatever frames were read.
  main.finish();
  return movie;
}

}  // namespace ksx::swf
