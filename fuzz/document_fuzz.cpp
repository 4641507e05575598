// Any bytes through the document reader, then the model it left through the writer
// and the reader again: nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <span>

#include "document/document_reader.h"
#include "document/document_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ksx::ReadOptions options;  // no temporary folder: embedded files stay in memory
  options.keepStored = size % 2 == 1;
  ksx::Document doc;
  ksx::ReadDocument(std::span<const uint8_t>(data, size), doc, options);
  const ksx::WriteResult written = ksx::WriteDocument(doc);
  if (written.error.empty()) {
    ksx::Document again;
    ksx::ReadDocument(written.bytes, again, options);
  }
  return 0;
}
