#pragma once
// The page record (pages, the master page and the master layer share it) and the
// page manager section that holds them.
#include <cstdint>

#include "base/byte_writer.h"
#include "document/page.h"
#include "document/page_manager.h"
#include "document/read_context.h"

namespace ksx {

// Reads one record into a fresh `page`. Returns false when the record was cut short
// or a refused block ended the read; the objects read in full stay on the page.
bool ReadPageRecord(ReadContext& ctx, Page& page);
void WritePageRecord(ByteWriter& out, const Page& page, int32_t version);

// Replaces the pages, the masters, the window shape and the embedded files.
void ReadPageSection(ReadContext& ctx, CPageManager& manager);
void WritePageSection(ByteWriter& out, const CPageManager& manager, int32_t version);

}  // namespace ksx
