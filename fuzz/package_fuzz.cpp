// Any bytes as a stand-alone package: the trailer is found or refused with a message,
// and a project it points at lies inside the file and reads as a document would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/package_trailer.h"
#include "document/document_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const ksx::PackageLookup package = ksx::FindPackage(file);
  if (!package.ok()) {
    if (package.message.empty()) std::abort();
    return 0;
  }
  if (package.projectOffset + package.project.size() > size) std::abort();
  ksx::Document doc;
  ksx::ReadDocument(package.project, doc);
  return 0;
}
