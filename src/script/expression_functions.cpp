/*
 * Holds the two tables of built-in functions and runs their calls. A lookup finds a row by
 * lower-cased name in the numeric or the text table. The runner then passes a `FunctionCall`
 * holding the variables, the owner and the raw argument texts, and each argument is read through
 * it as text, number, integer, flag or separator. Window and object values share one `Fn` each,
 * and the row's `metric` picks which value the owner returns. `ExpressionFunctionNames` lists both
 * tables in their order.
 */
#include "script/expression_functions.h"

#include <cstdio>
#include <span>

#include "base/ansi.h"
#include "base/numbers.h"
#include "script/expression_evaluator.h"
#include "script/file_functions.h"
#include "script/number_text.h"
#include "script/text_functions.h"

namespace ksx {
namespace expression {
namespace {

// Rows with `Fn::Window` or `Fn::Object` store their enum value in `metric`, which
// `CallNumericFunction` casts back. Rnd, Int, Abs, Val and UsingWinNt have rows so their names are
// found, but they never reach a function case here.
constexpr FunctionRow kNumericFunctions[] = {
    {"rnd", Fn::Rnd, 0},
    {"int", Fn::Int, 0},
    {"abs", Fn::Abs, 0},
    {"val", Fn::Val, 0},
    {"ord", Fn::Ord, 1},
    {"len", Fn::Len, 1},
    {"pos", Fn::Pos, 2},
    {"getarraynum", Fn::GetArrayNum, 2},
    {"mousex", Fn::Window, 0, int(WindowMetric::MouseX)},
    {"mousey", Fn::Window, 0, int(WindowMetric::MouseY)},
    {"mouselbutton", Fn::Window, 0, int(WindowMetric::MouseLeftButton)},
    {"mouserbutton", Fn::Window, 0, int(WindowMetric::MouseRightButton)},
    {"mousembutton", Fn::Window, 0, int(WindowMetric::MouseMiddleButton)},
    {"pubwidth", Fn::Window, 0, int(WindowMetric::OuterWidth)},
    {"pubheight", Fn::Window, 0, int(WindowMetric::OuterHeight)},
    {"clientwidth", Fn::Window, 0, int(WindowMetric::ClientWidth)},
    {"clientheight", Fn::Window, 0, int(WindowMetric::ClientHeight)},
    {"pubx", Fn::Window, 0, int(WindowMetric::OuterX)},
    {"puby", Fn::Window, 0, int(WindowMetric::OuterY)},
    {"screenwidth", Fn::Window, 0, int(WindowMetric::ScreenWidth)},
    {"screenheight", Fn::Window, 0, int(WindowMetric::ScreenHeight)},
    {"workareawidth", Fn::Window, 0, int(WindowMetric::WorkAreaWidth)},
    {"workareaheight", Fn::Window, 0, int(WindowMetric::WorkAreaHeight)},
    {"ismaximized", Fn::Window, 0, int(WindowMetric::IsMaximized)},
    {"isminimized", Fn::Window, 0, int(WindowMetric::IsMinimized)},
    {"screencolors", Fn::Window, 0, int(WindowMetric::ScreenColors)},
    {"usingwinnt", Fn::UsingWinNt, 0},
    {"nol", Fn::Nol, 1},
    {"strtofile", Fn::StrToFile, 4},
    {"strtoline", Fn::StrToLine, 4},
    {"procfreq", Fn::ProcFreq, 0},
    {"objectx", Fn::Object, 1, int(ObjectMetric::X)},
    {"objecty", Fn::Object, 1, int(ObjectMetric::Y)},
    {"objectwidth", Fn::Object, 1, int(ObjectMetric::Width)},
    {"objectheight", Fn::Object, 1, int(ObjectMetric::Height)},
    {"isvisible", Fn::Object, 1, int(ObjectMetric::Visible)},
    {"imagescrollx", Fn::Object, 1, int(ObjectMetric::ImageScrollX)},
    {"imagescrolly", Fn::Object, 1, int(ObjectMetric::ImageScrollY)},
    {"imagewidth", Fn::Object, 1, int(ObjectMetric::ImageWidth)},
    {"imageheight", Fn::Object, 1, int(ObjectMetric::ImageHeight)},
    {"scrollbarsize", Fn::Object, 1, int(ObjectMetric::ScrollBarSize)},
    {"getimageopacity", Fn::Object, 1, int(ObjectMetric::ImageOpacity)},
    {"getvideoparam", Fn::GetVideoParam, 2},
};

// The order here is also the order these names follow the numeric ones in
// `ExpressionFunctionNames`.
constexpr FunctionRow kTextFunctions[] = {
    {"char", Fn::Char, 1},
    {"chr", Fn::Chr, 1},
    {"getarrayitem", Fn::GetArrayItem, 3},
    {"winver", Fn::WinVer, 0},
    {"extractdrive", Fn::ExtractDrive, 1},
    {"extractdir", Fn::ExtractDir, 1},
    {"extractname", Fn::ExtractName, 1},
    {"extractext", Fn::ExtractExt, 1},
    {"low", Fn::Low, 1},
    {"upp", Fn::Upp, 1},
    {"strcopy", Fn::StrCopy, 3},
    {"strdel", Fn::StrDel, 3},
    {"strins", Fn::StrIns, 3},
    {"strchange", Fn::StrChange, 3},
    {"strget", Fn::StrGet, 2},
    {"strset", Fn::StrSet, 3},
    {"strofchar", Fn::StrOfChar, 2},
    {"getmemory", Fn::GetMemory, 0},
    {"proctype", Fn::ProcType, 0},
    {"strfromfile", Fn::StrFromFile, 3},
    {"currentobject", Fn::CurrentObject, 0},
};

template <size_t N>
const FunctionRow* FindFunction(const FunctionRow (&table)[N], std::string_view name) {
  // No row name is longer than 16 bytes, so a longer name fails before it is lower-cased. The scan
  // is linear and returns the first row that matches, so "MouseX" finds "mousex".
  if (name.size() > 16) return nullptr;
  const std::string lower = AnsiLower(name);
  for (const FunctionRow& row : table)
    if (row.name == lower) return &row;
  return nullptr;
}

// Written as a text variable: a '$' after the first character.
bool NamesTextVariable(std::string_view s) { return s.find('$', 1) != std::string_view::npos; }

}  // namespace

const FunctionRow* FindNumericFunction(std::string_view name) { return FindFunction(kNumericFunctions, name); }
const FunctionRow* FindTextFunction(std::string_view name) { return FindFunction(kTextFunctions, name); }

// An argument that names an existing variable gives that variable's number, saturated to int64.
// Otherwise the raw text is parsed, so "3" gives 3 when no variable is named "3".
int64_t FunctionCall::integer(size_t i) const {
  if (const Variable* v = variables.lookup(args[i])) return SaturateTo<int64_t>(v->number);
  return TextToInteger(args[i]);
}

bool FunctionCall::flag(size_t i) const {
  if (const Variable* v = variables.lookup(args[i])) return SaturateTo<int64_t>(v->number) == 1;
  // Without a variable, only these three spellings are true: "True" or "yes" read as false.
  return args[i] == "true" || args[i] == "TRUE" || args[i] == "1";
}

std::string FunctionCall::separator(size_t i) const {
  // A hex separator form is tried first; any other argument is read as ordinary text.
  if (std::optional<std::string> hex = HexSeparator(args[i])) return *hex;
  return text(i);
}

double CallNumericFunction(const FunctionRow& row, const FunctionCall& call) {
  switch (row.fn) {
    case Fn::Ord: {
      const std::string s = call.text(0);
      // The first byte is read as unsigned, so bytes above 127 give 128 to 255 and never a
      // negative code. Empty text gives 0.
      return s.empty() ? 0 : double(static_cast<unsigned char>(s[0]));
    }
    case Fn::Len: return double(call.text(0).size());
    // Gives the 1-based position of the first `sub` in the second text, e.g. "lo" in "hello": find
    // gives 3, so the result is 4. An empty or missing `sub` gives 0.
    case Fn::Pos: {
      const std::string sub = call.text(0);
      if (sub.empty()) return 0;
      const size_t at = call.text(1).find(sub);
      return at == std::string::npos ? 0 : double(at + 1);
    }
    case Fn::GetArrayNum: {
      const std::string& s = call.args[0];
      // The raw first argument must name a text variable, ending in '$' or holding "$[" after its
      // first character; any other argument gives 0 without reading a variable.
      if (s.empty() || (s.back() != '$' && s.find("$[", 1) == std::string::npos)) return 0;
      const std::string text = call.variables.getText(s).value_or(std::string());
      return double(CountSeparators(text, call.separator(1)));
    }
    case Fn::Window: return call.owner.windowMetric(WindowMetric(row.metric));
    // Gives 0 when the name is empty, the path cannot be resolved, or counting the lines fails.
    case Fn::Nol: {
      const std::string name = call.text(0);
      if (name.empty()) return 0;
      const std::optional<std::string> path = call.filePath(name);
      const std::optional<int64_t> lines = path ? CountFileLines(*path) : std::nullopt;
      return lines ? double(*lines) : 0;
    }
    case Fn::StrToFile: {
      const std::string name = call.text(0);
      if (name.empty()) return 0;
      // The path is expanded once so the message box shows the expanded form. A path that cannot
      // be resolved is treated like a file that cannot be created, so the box appears for that
      // case too. Any other failing result gives 0 with no box.
      const std::string shown = call.owner.expandPath(name);
      const std::optional<std::string> path = call.owner.resolveFile(shown);
      const FileWriteResult r = path ? WriteTextToFile(*path, call.text(1), call.flag(2),
                                                       call.flag(3))
                                     : FileWriteResult::CannotCreate;
      if (r == FileWriteResult::CannotCreate) call.owner.showMessage("Couldn't create the file!" + shown);
      return r == FileWriteResult::Ok ? 1 : 0;
    }
    case Fn::StrToLine: {
      const std::string name = call.text(0);
      if (name.empty()) return 0;
      const std::string shown = call.owner.expandPath(name);
      const std::optional<std::string> path = call.owner.resolveFile(shown);
      // Unlike StrToFile, an unresolved path gives 0 here with no message; the box only appears
      // when the temporary file cannot be created, and it names that file with ".tmp" added.
      if (!path) return 0;
      const LineWriteResult r =
          WriteTextAtLine(*path, call.text(1), call.number(2), call.flag(3));
      if (r == LineWriteResult::CannotCreateTemporary)
        call.owner.showMessage("Couldn't create temporary file!" + shown + ".tmp");
      return r == LineWriteResult::Ok ? 1 : 0;
    }
    case Fn::ProcFreq: return call.owner.processorMhz();
    case Fn::Object: return call.owner.objectMetric(ObjectMetric(row.metric), call.text(0));
    case Fn::GetVideoParam:
      // The parameter is trimmed and lower-cased here, as `videoParam` expects.
      return call.owner.videoParam(call.text(0), AnsiLower(Trim(call.text(1))));
    default: return 0;
  }
}

std::optional<std::string> CallTextFunction(const FunctionRow& row, const FunctionCall& call) {
  switch (row.fn) {
    // Formats the number as text: 3 gives "3" and 2.5 gives "2.5".
    case Fn::Char: return FormatNumber(call.number(0));
    case Fn::Chr: {
      // Only the low 8 bits count, e.g. 321 & 0xff = 65 gives "A". Code 0 gives empty text instead
      // of a NUL character.
      const char c = char(call.integer(0) & 0xff);
      return c == '\0' ? std::string() : std::string(1, c);
    }
    case Fn::GetArrayItem: {
      // The raw first argument needs a '$' after its first character, or the result is empty.
      // Argument 1 is the item index and argument 2 is the separator.
      if (!NamesTextVariable(call.args[0])) return std::string();
      const std::string text = call.variables.getText(call.args[0]).value_or(std::string());
      return ArrayItem(text, call.integer(1), call.separator(2));
    }
    case Fn::WinVer: {
      const std::optional<SystemVersion> v = call.owner.systemVersion();
      if (!v) return std::string();
      // For major version 4 only the low 16 bits of the build are kept. The format pads the
      // fields, so 6, 2, 9200 gives "6.02.9200"; 48 bytes hold three full 32-bit numbers and their
      // dots.
      const uint32_t build = v->major == 4 ? (v->build & 0xffffu) : v->build;
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "%1u.%02u.%04u", v->major, v->minor, build);
      return std::string(buffer);
    }
    case Fn::ExtractDrive:
    case Fn::ExtractDir:
    case Fn::ExtractName:
    case Fn::ExtractExt: {
      const std::string path = call.text(0);
      if (path.empty()) return std::string();
      // The path is expanded before it is split, and an empty path gives empty text for all four
      // functions.
      const PathParts parts = SplitPath(call.owner.expandPath(path));
      if (row.fn == Fn::ExtractDrive) return parts.drive;
      if (row.fn == Fn::ExtractDir) return parts.dir;
      if (row.fn == Fn::ExtractName) return parts.name;
      return parts.ext;
    }
    case Fn::Low: return AnsiLower(call.text(0));
    case Fn::Upp: return AnsiUpper(call.text(0));
    case Fn::StrCopy: return StrCopy(call.text(0), call.integer(1), call.integer(2));
    case Fn::StrDel: return StrDel(call.text(0), call.integer(1), call.integer(2));
    case Fn::StrIns: return StrIns(call.text(0), call.text(1), call.integer(2));
    case Fn::StrChange:
      return StrChange(call.text(0), call.text(1), call.text(2), ExpressionEvaluator::kMaxTextLength);
    case Fn::StrGet: return StrGet(call.text(0), call.integer(1));
    case Fn::StrSet: return StrSet(call.text(0), call.integer(1), call.text(2));
    case Fn::StrOfChar: return StrOfChar(call.text(0), call.integer(1), ExpressionEvaluator::kMaxTextLength);
    case Fn::GetMemory: {
      const std::optional<MemoryStatus> m = call.owner.physicalMemory();
      if (!m) return std::string();
      // Both values are in MiB, each saturated to int32, and joined as total/available: 8 GiB
      // total with 3 GiB free gives "8192/3072".
      return std::to_string(SaturateTo<int32_t>(int64_t(m->totalBytes >> 20))) + "/" +
             std::to_string(SaturateTo<int32_t>(int64_t(m->availableBytes >> 20)));
    }
    case Fn::ProcType: return call.owner.processorDescription();
    case Fn::StrFromFile: {
      const std::optional<std::string> path = call.filePath(call.text(0));
      if (!path) return std::string();
      std::string text;
      const LineReadResult r =
          ReadLinesFromFile(*path, call.integer(1), call.integer(2), ExpressionEvaluator::kMaxTextLength, text);
      // Too long gives none, so the runner records the too-long error. Every other result returns
      // whatever `text` holds, even after a failed read.
      if (r == LineReadResult::TooLong) return std::nullopt;
      return text;
    }
    case Fn::CurrentObject: return call.owner.currentObject();
    // Any numeric `Fn` that reaches this table gives empty text.
    default: return std::string();
  }
}

}  // namespace expression

std::span<const std::string_view> ExpressionFunctionNames() {
  // The list is built once, on the first call. Numeric names come first, then text names, each in
  // table order. The span points into this static vector, so it stays valid for the rest of the
  // program.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const expression::FunctionRow& row : expression::kNumericFunctions) all.push_back(row.name);
    for (const expression::FunctionRow& row : expression::kTextFunctions) all.push_back(row.name);
    return all;
  }();
  return names;
}

}  // namespace ksx
