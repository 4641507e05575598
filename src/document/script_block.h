#pragma once
// The stored form of a compiled script: a statement count, the statement records,
// and a trailing value.
#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "document/script.h"

namespace ksx {

// Replaces the statements of `script` with the stored ones. Returns false (and
// leaves the reader failed) when the block does not fit in the bytes left.
bool ReadScriptBlock(ByteReader& in, Script& script);
void WriteScriptBlock(ByteWriter& out, const Script& script);

}  // namespace ksx
