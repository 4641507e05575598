#pragma once
// What a compiled statement is, stored in its `kind` field. Every other value is a
// command id from the command table, which never uses these numbers.
#include <cstdint>

namespace ksx {

enum StatementKind : int32_t {
  kAssignmentStatement = 99,
  kIfStatement = 100,
  kEndStatement = 101,
  kForStatement = 102,
  kNextStatement = 103,
  kElseStatement = 104,
  kCommentStart = 105,
  kCommentBody = 106,
  kCommentEnd = 107,
  kCommentLine = 200,
};

}  // namespace ksx
