#pragma once
// The built-in functions of expressions, in two tables: those that give numbers and
// those that give texts. A row names the function and says how many raw arguments it
// takes from the text; calling it reads them through the variables and the owner.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/evaluator_host.h"
#include "script/variable_store.h"

namespace ksx::expression {

enum class Fn {
  // numeric
  Rnd, Int, Abs, Val, Ord, Len, Pos, GetArrayNum, Window, UsingWinNt, Nol, StrToFile, StrToLine,
  ProcFreq, Object, GetVideoParam,
  // text
  Char, Chr, GetArrayItem, WinVer, ExtractDrive, ExtractDir, ExtractName, ExtractExt, Low, Upp,
  StrCopy, StrDel, StrIns, StrChange, StrGet, StrSet, StrOfChar, GetMemory, ProcType, StrFromFile,
  CurrentObject,
};

struct FunctionRow {
  std::string_view name;  // lower case
  Fn fn;
  int arguments;          // raw arguments taken from the text
  int metric = 0;         // WindowMetric or ObjectMetric
};

const FunctionRow* FindNumericFunction(std::string_view name);
const FunctionRow* FindTextFunction(std::string_view name);

// One call: its raw arguments, read as the function needs them.
struct FunctionCall {
  VariableStore& variables;
  EvaluatorHost& owner;
  const std::vector<std::string>& args;

  std::string text(size_t i) const { return variables.resolveTextArgument(args[i]); }
  double number(size_t i) const { return variables.resolveNumberArgument(args[i]); }
  int64_t integer(size_t i) const;
  bool flag(size_t i) const;
  std::string separator(size_t i) const;
  // A file argument as a path of this machine, or none.
  std::optional<std::string> filePath(const std::string& documentPath) const {
    return owner.resolveFile(owner.expandPath(documentPath));
  }
};

// The rows' functions, with an owner; Rnd, Int, Abs and Val are parts of the tree instead.
double CallNumericFunction(const FunctionRow& row, const FunctionCall& call);
// None when the result would be too long.
std::optional<std::string> CallTextFunction(const FunctionRow& row, const FunctionCall& call);

}  // namespace ksx::expression
