#pragma once
// Script source text to compiled statements: one classified statement per line, each
// expression checked without side effects, and the player's own messages for what
// does not compile. A script with errors still compiles: its failed lines become
// "** Error " comment lines, so it runs without them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/script.h"
#include "script/statement_kind.h"

namespace ksx {

struct CompilerMessage {
  std::string text;  // what the message box shows (Windows-1252)
  int32_t line = 0;  // 1-based source line; 0 when about the whole script
};
using CompilerMessageSink = std::function<void(const CompilerMessage&)>;

// Fills `statement` from one source line and splits its command arguments. The
// statement's `inComment` carries the block-comment state in and out; the other
// interpreted fields are set anew. On failure `errorText` says why, and with
// `showMessages` the message goes to `messages`.
bool classifyLine(ScriptStatement& statement, std::string_view line, bool showMessages,
                  const CompilerMessageSink& messages = {});

// The double-quoted arguments of a command line into `objectArg` and, for two
// arguments, `text`; uses `argCount`. On failure `errorText` says why.
bool splitArguments(ScriptStatement& statement, std::string_view line);

// Replaces the statements of `script` with the compiled text. True when every line
// compiled and If/End and For/Next balance; the statements stay in place either way.
bool compile(Script& script, std::string_view text, bool showMessages, const CompilerMessageSink& messages = {});

// The stored fields only: not the comment state, not the error text.
void copyStatement(ScriptStatement& destination, const ScriptStatement& source);

}  // namespace ksx
