#pragma once
// The record of one page object, in every version's layout.
#include <cstdint>

#include "base/byte_writer.h"
#include "document/page_object.h"
#include "document/read_context.h"

namespace ksx {

// The fewest bytes any object record takes; bounds what a stated count may reserve.
inline constexpr uint64_t kMinObjectRecordBytes = 150;

// Reads one record into a fresh `object`, version fix-ups applied. Returns false when
// the record was cut short or a refused block ended the read.
bool ReadObjectRecord(ReadContext& ctx, PageObject& object);
// Throws WriteError when the object has no form in that version.
void WriteObjectRecord(ByteWriter& out, const PageObject& object, int32_t version);

}  // namespace ksx
