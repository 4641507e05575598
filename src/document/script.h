#pragma once
// Scripts as documents store them: an ordered list of classified lines. Compiling
// source text into this form and running it belong to the script layer.
#include <cstdint>
#include <string>
#include <vector>

namespace ksx {

struct ScriptStatement {
  int32_t kind = 0;  // statement kind or command id
  bool inComment = false;
  std::string objectArg;
  std::string text;
  std::string limit;
  std::string spareText;
  int32_t spareInt = 0;
  int32_t argCount = 0;
  double spareReal = 0.0;
  int32_t ignored = 0;  // stored after each record, read and never used
  std::string errorText;  // not stored

  friend bool operator==(const ScriptStatement&, const ScriptStatement&) = default;
};

struct Script {
  std::vector<ScriptStatement> statements;
  int32_t ifDepth = 0;
  std::string ownerName;
  int32_t trailer = -1;  // the value stored after the records (written as -1)

  bool empty() const { return statements.empty(); }
  friend bool operator==(const Script&, const Script&) = default;
};

}  // namespace ksx
