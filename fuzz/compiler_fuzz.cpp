// Any text through the script compiler, with messages on: nothing may crash or hang,
// and every line it keeps is a statement it can classify again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ksx::Script script;
  size_t shown = 0;
  const bool ok = ksx::compile(script, text, true, [&](const ksx::CompilerMessage&) { ++shown; });
  if (!ok && shown == 0) std::abort();  // a script that fails always says why
  for (const ksx::ScriptStatement& s : script.statements)
    if (s.argCount < 0 || s.argCount > 2) std::abort();
  return 0;
}
