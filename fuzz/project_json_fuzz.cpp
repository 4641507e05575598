// Any text as the JSON project form: it builds a document that reads back, or fails
// with a message; the document it builds also dumps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/project/project_json.h"
#include "cli/project/project_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ksx::ProjectInput input;
  input.baseDir = "/nonexistent";  // file fields find nothing to read
  ksx::ProjectResult loaded = ksx::DocumentFromJsonText(std::string_view(reinterpret_cast<const char*>(data), size), input);
  if (!loaded) {
    if (loaded.error.empty()) std::abort();
    return 0;
  }
  (void)ksx::DocumentToJson(*loaded.document);
  const ksx::BuiltDocument built = ksx::WriteProject(*loaded.document, {});
  if (built) (void)ksx::InspectDocument(built.bytes);
  return 0;
}
