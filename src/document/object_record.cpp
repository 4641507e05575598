/*
 * Reads and writes one page object's binary record field by field, with later blocks gated on the
 * file version. The writer mirrors the reader step for step, so every version check must appear at
 * the same point in both. Values the in-memory form cannot hold exactly are stashed with
 * KeepStored while reading and restored while writing. These are "present" markers other than 1,
 * flag bytes above 1 and overlong face names. For several fields, writing takes its values from
 * StoredFieldsOf rather than from the object. Reading returns false on short or failed input;
 * writing throws WriteError when the object has no form in that version.
 */
#include "document/object_record.h"

#include <string>

#include "document/blocks.h"
#include "document/fixups.h"
#include "document/script_block.h"
#include "document/write_error.h"
#include "codecs/gif_decoder.h"

namespace ksx {
namespace {

// A "present" value other than 1 still means present; it is kept to be written back.
void KeepPresent(PageObject& o, const char* key, uint32_t present) {
  // Only values other than 1 are stashed, so the common case adds nothing to the object.
  if (present != 1) KeepStored(o, key, StoredValue(int64_t(present)));
}

// Returns the stashed marker when there is one, otherwise 1. A stashed 0 is ignored, since 0 on
// disk means absent. For example, a slot read with marker 5 is written back with 5, while one read
// with 1 is written with 1.
uint32_t PresentValue(const PageObject& o, const char* key) {
  auto s = StoredInt(o, key);
  return s && uint32_t(*s) != 0 ? uint32_t(*s) : 1;
}

// Stored bytes become flags; a byte other than 0 or 1 is kept to be written back.
int32_t ReadFlag(ByteReader& in, PageObject& o, const char* key) {
  // The flag itself is always 0 or 1. A byte of 7 gives flag 1, and the 7 is kept under the key.
  const uint8_t b = in.u8();
  if (b > 1) KeepStored(o, key, StoredValue(int64_t(b)));
  return b != 0;
}

// Each point takes 8 bytes, so a count above remaining / 8 cannot be genuine. It is refused before
// the resize, so a damaged count cannot force a huge allocation. For example, with 20 bytes left,
// at most 2 points are accepted.
bool ReadPoints(ByteReader& in, std::vector<Point>& points) {
  const uint32_t n = in.u32();
  if (!in.ok() || n > in.remaining() / 8) {
    in.fail();
    return false;
  }
  points.resize(n);
  for (Point& p : points) {
    p.x = in.i32();
    p.y = in.i32();
  }
  return in.ok();
}

void WritePoints(ByteWriter& out, const std::vector<Point>& points) {
  out.u32(uint32_t(points.size()));
  for (const Point& p : points) {
    out.i32(p.x);
    out.i32(p.y);
  }
}

// A zero marker leaves the slot untouched and succeeds. Any other marker is stashed, and the
// picture follows in mask or object form. The read fails if the picture reader stopped the
// context.
bool ReadPictureSlot(ReadContext& ctx, PageObject& o, std::optional<PictureBlock>& slot, const char* key, bool mask) {
  const uint32_t present = ctx.in.u32();
  if (!ctx.in.ok()) return false;
  if (present == 0) return true;
  KeepPresent(o, key, present);
  slot = mask ? ReadMaskPicture(ctx) : ReadObjectPicture(ctx);
  return !ctx.stopped();
}

bool ReadAppearance(ReadContext& ctx, PageObject& o) {
  ByteReader& in = ctx.in;
  o.style1 = in.i32();
  o.style2 = in.i32();
  o.style3 = in.i32();
  o.colourA = in.u32();
  o.colourB = in.u32();
  o.colourC = in.u32();
  if (!ReadPictureSlot(ctx, o, o.picture1, "picture1Present", false)) return false;
  if (!ReadPictureSlot(ctx, o, o.picture2, "picture2Present", false)) return false;
  if (!ReadPictureSlot(ctx, o, o.picture3, "picture3Present", false)) return false;
  // Before version 23, a Video's third picture is expanded right after it is read. The writer
  // reverses this with CompactVideoMask for the same versions.
  if (ctx.version < 23 && o.kind == ObjectKind::Video) ExpandVideoMask(o);
  o.pictureExtra1 = in.i32();
  o.pictureExtra2 = in.i32();
  o.pictureExtra3 = in.i32();
  o.pictureExtra4 = in.i32();
  // No count is stored for these texts and values; exactly as many are read as the containers
  // already hold, and the writer writes the same number.
  for (std::string& s : o.appearanceTexts) s = in.string();
  for (int32_t& v : o.appearanceValues) v = in.i32();
  // The mask slot exists only from version 21 on.
  if (ctx.version >= 21 && !ReadPictureSlot(ctx, o, o.mask, "maskPresent", true)) return false;
  return in.ok();
}

void WritePictureSlot(ByteWriter& out, const PageObject& o, const std::optional<PictureBlock>& slot, const char* key,
                      bool mask) {
  // An absent picture is written as a lone zero marker, which the reader takes as absent.
  if (!slot) {
    out.u32(0);
    return;
  }
  out.u32(PresentValue(o, key));
  if (mask)
    WriteMaskPicture(out, *slot);
  else
    WriteObjectPicture(out, *slot);
}

// style3 and colourC come from the stored fields for this version, not from the object directly.
void WriteAppearance(ByteWriter& out, const PageObject& o, const StoredFields& s, int32_t v) {
  out.i32(o.style1);
  out.i32(o.style2);
  out.i32(s.style3);
  out.u32(o.colourA);
  out.u32(o.colourB);
  out.u32(s.colourC);
  WritePictureSlot(out, o, o.picture1, "picture1Present", false);
  WritePictureSlot(out, o, o.picture2, "picture2Present", false);
  // Mirrors the expansion on read: an old-version Video writes its third picture compacted, under
  // its original marker.
  if (v < 23 && o.kind == ObjectKind::Video && o.picture3) {
    out.u32(PresentValue(o, "picture3Present"));
    WriteObjectPicture(out, CompactVideoMask(o));
  } else {
    WritePictureSlot(out, o, o.picture3, "picture3Present", false);
  }
  out.i32(o.pictureExtra1);
  out.i32(o.pictureExtra2);
  out.i32(o.pictureExtra3);
  out.i32(o.pictureExtra4);
  for (const std::string& t : o.appearanceTexts) out.string(t);
  for (int32_t value : o.appearanceValues) out.i32(value);
  if (v >= 21) WritePictureSlot(out, o, o.mask, "maskPresent", true);
}

}  // namespace

bool ReadObjectRecord(ReadContext& ctx, PageObject& o) {
  ByteReader& in = ctx.in;
  const int32_t v = ctx.version;
  o.actionTarget = in.string();
  o.actionParameters = in.string();
  o.actionExtra1 = in.string();
  o.actionExtra2 = in.string();
  o.actionExtra3 = in.string();
  o.action = in.i32();
  // A negative first value is a form marker, kept in formMarker, and the real kind follows as the
  // next value.
  int32_t kind = in.i32();
  if (kind < 0) {
    o.formMarker = kind;
    kind = in.i32();
  }
  o.kind = ObjectKind(kind);
  o.rect.left = in.i32();
  o.rect.top = in.i32();
  o.rect.right = in.i32();
  o.rect.bottom = in.i32();
  o.name = in.string();
  o.param1 = in.i32();
  o.param2 = in.i32();
  o.param3 = in.i32();
  o.param4 = in.i32();
  o.param5 = in.i32();
  o.hoverTarget = in.string();
  o.pressTarget = in.string();
  o.hoverAction = in.i32();
  o.pressAction = in.i32();
  // The second press target and action exist only from version 2 on.
  if (v >= 2) {
    o.pressTarget2 = in.string();
    o.pressAction2 = in.i32();
  }
  o.clickable = in.i32();
  o.isReference = in.i32();
  // The header reads are checked here because the appearance block depends on isReference.
  if (!in.ok()) return false;
  // Reference records carry no appearance block.
  if (o.isReference == 0 && !ReadAppearance(ctx, o)) return false;

  if (!ReadPoints(in, o.points)) return false;
  // Extra points and their two values exist only from version 22 on.
  if (v >= 22) {
    if (!ReadPoints(in, o.extraPoints)) return false;
    o.pointsExtra1 = in.i32();
    o.pointsExtra2 = in.i32();
  }
  o.hidden = in.i32();
  o.initiallyHidden = in.i32();
  o.drawable = in.i32();
  o.option1 = in.i32();
  o.option2 = in.i32();
  o.option3 = in.i32();
  o.option4 = in.i32();
  o.option5 = in.i32();
  o.option6 = in.i32();
  o.opacity = in.f64();
  o.option7 = in.i32();
  o.colourD = in.u32();
  o.caption = in.string();

  const uint32_t memberCount = in.u32();
  if (!in.ok() || memberCount > in.remaining()) {  // every name takes at least its length byte
    in.fail();
    return false;
  }
  o.members.clear();
  // The loop stops as soon as the reader fails, leaving only the names read so far.
  for (uint32_t i = 0; i < memberCount && in.ok(); ++i) o.members.push_back(in.string());

  FontRecord& f = o.font;
  f.height = in.i32();
  f.width = in.i32();
  f.escapement = in.i32();
  f.orientation = in.i32();
  f.weight = in.i32();
  f.italic = in.u8();
  f.underline = in.u8();
  f.strikeOut = in.u8();
  f.charSet = in.u8();
  f.outPrecision = in.u8();
  f.clipPrecision = in.u8();
  f.quality = in.u8();
  f.pitchAndFamily = in.u8();
  std::string face = in.string();
  // The face name field holds 31 characters and its terminator; a longer name is ignored.
  if (face.size() <= FontRecord::kMaxFaceName)
    f.faceName = std::move(face);
  else
    KeepStored(o, kStoredFaceName, StoredValue(std::move(face)));

  // A metafile follows only when the marker is nonzero. A marker other than 1 is stashed like a
  // picture marker.
  const uint32_t metafilePresent = in.u32();
  if (!in.ok()) return false;
  if (metafilePresent != 0) {
    KeepPresent(o, "metafilePresent", metafilePresent);
    o.metafile = ReadMetafile(ctx);
    if (ctx.stopped()) return false;
  }

  // Script slots 1 to 3 exist only in new-form records from version 4 on.
  if (o.newForm() && v >= 4)
    for (int slot = 1; slot <= 3; ++slot)
      if (!ReadScriptBlock(in, o.script(slot))) return false;
  // An animated GIF's raw bytes are always kept, even when decoding fails. Decoding fills only the
  // run-time animation, and the writer writes back the raw bytes.
  if (v >= 7 && o.kind == ObjectKind::AnimatedGif) {
    o.timerId = in.i32();
    auto data = in.raw(in.u32());
    if (!in.ok()) return false;
    o.gifData.assign(data.begin(), data.end());
    if (auto animation = DecodeGifData(o.gifData))
      o.run.animation = std::make_shared<const GifAnimation>(std::move(*animation));
  }
  if (v >= 12) {
    // The comment text follows only when the flag is nonzero.
    o.hasComment = in.i32();
    if (o.hasComment != 0) o.comment = in.string();
  }
  // Script slots 4 and 5 come from version 15 on, and slot 6 from version 16.
  if (v >= 15)
    for (int slot = 4; slot <= 5; ++slot)
      if (!ReadScriptBlock(in, o.script(slot))) return false;
  if (v >= 16 && !ReadScriptBlock(in, o.script(6))) return false;
  // From version 23 on, the settings block mixes one-byte flags with four-byte values, in this
  // exact order.
  if (v >= 23) {
    SettingsV& s = o.settingsV;
    s.v1 = ReadFlag(in, o, "settingsV.v1");
    s.originX = in.i32();
    s.originY = in.i32();
    s.v2 = ReadFlag(in, o, "settingsV.v2");
    s.v3 = ReadFlag(in, o, "settingsV.v3");
    s.v4 = ReadFlag(in, o, "settingsV.v4");
    s.v5 = in.i32();
    s.v6 = ReadFlag(in, o, "settingsV.v6");
    s.v7 = ReadFlag(in, o, "settingsV.v7");
    s.v8 = in.i32();
  }
  if (v >= 24) o.settingsV.v9 = ReadFlag(in, o, "settingsV.v9");
  // One check here covers every read since the last check.
  if (!in.ok()) return false;

  // Fix-ups run only on a fully read record.
  ApplyVersionFixups(o, v);
  return true;
}

void WriteObjectRecord(ByteWriter& out, const PageObject& o, int32_t v) {
  // Supplies the version-specific values for the rectangle, param1, style3, colourC, several
  // options, opacity, colourD, the settings and script 2.
  const StoredFields s = StoredFieldsOf(o, v);
  out.string(o.actionTarget);
  out.string(o.actionParameters);
  out.string(o.actionExtra1);
  out.string(o.actionExtra2);
  out.string(o.actionExtra3);
  out.i32(o.action);
  // The reader treats any negative first value as a form marker. A negative kind written without
  // one would be misread, so it is refused.
  if (o.newForm()) {
    out.i32(o.formMarker);
  } else if (int32_t(o.kind) < 0) {
    throw WriteError("object '" + o.name + "': a negative kind needs the new record form");
  }
  out.i32(int32_t(o.kind));
  out.i32(s.rect.left);
  out.i32(s.rect.top);
  out.i32(s.rect.right);
  out.i32(s.rect.bottom);
  out.string(o.name);
  out.i32(s.param1);
  out.i32(o.param2);
  out.i32(o.param3);
  out.i32(o.param4);
  out.i32(o.param5);
  out.string(o.hoverTarget);
  out.string(o.pressTarget);
  out.i32(o.hoverAction);
  out.i32(o.pressAction);
  if (v >= 2) {
    out.string(o.pressTarget2);
    out.i32(o.pressAction2);
  }
  out.i32(o.clickable);
  out.i32(o.isReference);
  if (o.isReference == 0) WriteAppearance(out, o, s, v);

  WritePoints(out, o.points);
  if (v >= 22) {
    WritePoints(out, o.extraPoints);
    out.i32(o.pointsExtra1);
    out.i32(o.pointsExtra2);
  }
  out.i32(o.hidden);
  out.i32(o.initiallyHidden);
  out.i32(o.drawable);
  out.i32(o.option1);
  out.i32(s.option2);
  out.i32(o.option3);
  out.i32(s.option4);
  out.i32(s.option5);
  out.i32(s.option6);
  out.f64(s.opacity);
  out.i32(s.option7);
  out.u32(s.colourD);
  out.string(o.caption);
  out.u32(uint32_t(o.members.size()));
  for (const std::string& m : o.members) out.string(m);

  const FontRecord& f = o.font;
  out.i32(f.height);
  out.i32(f.width);
  out.i32(f.escapement);
  out.i32(f.orientation);
  out.i32(f.weight);
  // The eight font bytes, in the order the reader reads them.
  for (uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                    f.pitchAndFamily})
    out.u8(b);
  const auto refusedFace = StoredText(o, kStoredFaceName);
  // A face name refused on read is written back only while faceName still equals a default
  // FontRecord's. Once the name has been changed, the new name wins.
  out.string(refusedFace && f.faceName == FontRecord{}.faceName ? *refusedFace : f.faceName);

  if (o.metafile) {
    out.u32(PresentValue(o, "metafilePresent"));
    WriteMetafile(out, *o.metafile);
  } else {
    out.u32(0);
  }

  if (o.newForm() && v >= 4) {
    WriteScriptBlock(out, o.script(1));
    // A stored script 2 is hex-decoded and parsed as one script block, and the parse must use up
    // every byte. The bytes are then written unchanged rather than re-encoded.
    if (s.script2) {
      // Written only when it still is exactly one script block.
      auto bytes = HexDecode(*s.script2);
      Script check;
      ByteReader probe(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
      if (!bytes || !ReadScriptBlock(probe, check) || !probe.atEnd())
        throw WriteError("object '" + o.name + "': the stored script is damaged");
      out.raw(*bytes);
    } else {
      WriteScriptBlock(out, o.script(2));
    }
    WriteScriptBlock(out, o.script(3));
  }
  // The GIF bytes are written with a u32 length in front, matching in.raw(in.u32()) on read.
  if (v >= 7 && o.kind == ObjectKind::AnimatedGif) {
    out.i32(o.timerId);
    out.u32(uint32_t(o.gifData.size()));
    out.raw(o.gifData);
  }
  if (v >= 12) {
    out.i32(o.hasComment);
    if (o.hasComment != 0) out.string(o.comment);
  }
  if (v >= 15) {
    WriteScriptBlock(out, o.script(4));
    WriteScriptBlock(out, o.script(5));
  }
  if (v >= 16) WriteScriptBlock(out, o.script(6));
  // The flags are written as single bytes, matching ReadFlag.
  if (v >= 23) {
    const SettingsV& sv = s.settingsV;
    out.u8(uint8_t(sv.v1));
    out.i32(sv.originX);
    out.i32(sv.originY);
    out.u8(uint8_t(sv.v2));
    out.u8(uint8_t(sv.v3));
    out.u8(uint8_t(sv.v4));
    out.i32(sv.v5);
    out.u8(uint8_t(sv.v6));
    out.u8(uint8_t(sv.v7));
    out.i32(sv.v8);
  }
  if (v >= 24) out.u8(uint8_t(s.settingsV.v9));
}

}  // namespace ksx
