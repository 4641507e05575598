#pragma once
// The picture, data, metafile and store blocks of a document: reading and writing.
// A refused block is skipped when its announced bytes are present; otherwise the
// read stops (ReadContext::stop) as for a truncated document.
#include <cstdint>

#include "base/byte_writer.h"
#include "document/embedded_store.h"
#include "document/picture_block.h"
#include "document/read_context.h"

namespace ksx {

// The width value that announces a packed (first or second) form.
inline constexpr uint32_t kPackedFormWidth = 600000;

// A page background: u32 width (600000 announces the first form and is followed by
// the real width), u32 height, then raw pixels or the first form.
PictureBlock ReadBackgroundPicture(ReadContext& ctx);
// An object picture slot after its "present" value: u32 width (600000 announces the
// second form), u32 height, then raw pixels or the second form.
PictureBlock ReadObjectPicture(ReadContext& ctx);
// A mask slot after its "present" value: u32 width, u32 height, then the second form.
PictureBlock ReadMaskPicture(ReadContext& ctx);
// The backdrop image with the size the header gave.
PictureBlock ReadBackdropPicture(ReadContext& ctx, int32_t width, int32_t height);
DataBlock ReadDataBlock(ReadContext& ctx);
MetafileBlock ReadMetafile(ReadContext& ctx);
// The embedded file store section (count, then entries); file entries are written
// into options.privateTempFolder when it is set.
void ReadStore(ReadContext& ctx, EmbeddedStore& store);

// Writers of the same forms. Blocks carrying `stored` bytes are written verbatim;
// others are encoded in their layout (JPEG layouts re-emit their JPEG data; without
// it they fall back to the packed or raw form of the same family). The backdrop
// writer emits only the block after the header's size, which must be the pixels' size.
void WriteBackgroundPicture(ByteWriter& out, const PictureBlock& block);
void WriteObjectPicture(ByteWriter& out, const PictureBlock& block);
void WriteMaskPicture(ByteWriter& out, const PictureBlock& block);
void WriteBackdropPicture(ByteWriter& out, const PictureBlock& block);
void WriteDataBlock(ByteWriter& out, const DataBlock& block);
void WriteMetafile(ByteWriter& out, const MetafileBlock& block);
void WriteStore(ByteWriter& out, const EmbeddedStore& store, int32_t version);

}  // namespace ksx
