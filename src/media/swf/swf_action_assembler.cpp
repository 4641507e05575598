/*
 * Turns line-based assembly text into ActionScript action bytes. AssembleActions feeds each line
 * to Assembler::line, which tokenizes it and appends records to `out`. Quoted strings are gathered
 * into a shared constant pool and referenced by index. Labels record offsets while jump operands
 * stay zero until every line is read. Function, with and try blocks wait on a stack until their
 * `end` fills in the sizes. The result ends with an End byte, and a ConstantPool record goes in
 * front when any strings were used.
 */
#include "media/swf/swf_action_assembler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "base/ansi.h"
#include "media/swf/swf_bit_writer.h"

namespace ksx::swf {
namespace {

// Actions without operands, by lower-case name.
constexpr std::pair<const char*, uint8_t> kPlainActions[] = {
    {"nextframe", 0x04},     {"prevframe", 0x05},    {"play", 0x06},          {"stop", 0x07},
    {"togglequality", 0x08}, {"stopsounds", 0x09},   {"add", 0x0A},           {"subtract", 0x0B},
    {"multiply", 0x0C},      {"divide", 0x0D},       {"equals", 0x0E},        {"less", 0x0F},
    {"and", 0x10},           {"or", 0x11},           {"not", 0x12},           {"stringequals", 0x13},
    {"stringlength", 0x14},  {"stringextract", 0x15}, {"pop", 0x17},          {"tointeger", 0x18},
    {"getvariable", 0x1C},   {"setvariable", 0x1D},  {"settarget2", 0x20},    {"stringadd", 0x21},
    {"getproperty", 0x22},   {"setproperty", 0x23},  {"clonesprite", 0x24},   {"removesprite", 0x25},
    {"trace", 0x26},         {"startdrag", 0x27},    {"enddrag", 0x28},       {"stringless", 0x29},
    {"throw", 0x2A},         {"castop", 0x2B},       {"implementsop", 0x2C},  {"randomnumber", 0x30},
    {"mbstringlength", 0x31}, {"chartoascii", 0x32}, {"asciitochar", 0x33},   {"gettime", 0x34},
    {"mbstringextract", 0x35}, {"mbchartoascii", 0x36}, {"mbasciitochar", 0x37}, {"delete", 0x3A},
    {"delete2", 0x3B},       {"definelocal", 0x3C},  {"callfunction", 0x3D},  {"return", 0x3E},
    {"modulo", 0x3F},        {"newobject", 0x40},    {"definelocal2", 0x41},  {"initarray", 0x42},
    {"initobject", 0x43},    {"typeof", 0x44},       {"targetpath", 0x45},    {"enumerate", 0x46},
    {"add2", 0x47},          {"less2", 0x48},        {"equals2", 0x49},       {"tonumber", 0x4A},
    {"tostring", 0x4B},      {"pushduplicate", 0x4C}, {"stackswap", 0x4D},    {"getmember", 0x4E},
    {"setmember", 0x4F},     {"increment", 0x50},    {"decrement", 0x51},     {"callmethod", 0x52},
    {"newmethod", 0x53},     {"instanceof", 0x54},   {"enumerate2", 0x55},    {"bitand", 0x60},
    {"bitor", 0x61},         {"bitxor", 0x62},       {"bitlshift", 0x63},     {"bitrshift", 0x64},
    {"biturshift", 0x65},    {"strictequals", 0x66}, {"greater", 0x67},       {"stringgreater", 0x68},
    {"extends", 0x69},
};

// Splits on spaces and tabs. A single- or double-quoted run becomes one token marked by a leading
// ' whatever the quote; e.g. push "a b" 3 yields push, 'a b and 3. There are no escapes, and an
// unclosed quote runs to the end of the line.
std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '\'' || line[i] == '"') {
      const char quote = line[i];
      const size_t end = line.find(quote, i + 1);
      const size_t stop = end == std::string_view::npos ? line.size() : end;
      out.push_back(std::string(1, '\'') + std::string(line.substr(i + 1, stop - i - 1)));
      i = stop + 1;
      continue;
    }
    size_t end = line.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = line.size();
    out.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

// An open function, with or try waiting for its `end`. For try, trySizeAt points at three
// consecutive 16-bit sizes: try, catch and finally.
struct Block {
  std::string kind;
  size_t sizeAt = 0;     // where the block's size field is
  size_t bodyStart = 0;  // where its body starts
  size_t trySizeAt = 0, tryStart = 0, catchStart = 0, finallyStart = 0;
};

struct Assembler {
  std::vector<uint8_t> out;
  std::vector<std::string> pool;
  std::map<std::string, size_t> labels;
  // Jumps are patched after all lines, since labels may come later.
  std::vector<std::pair<size_t, std::string>> jumps;  // offset field, label
  std::vector<Block> blocks;

  // Opcodes of 0x80 and up carry a little-endian 16-bit length and their data; for lower opcodes
  // `data` is ignored.
  void action(uint8_t op, const std::vector<uint8_t>& data = {}) {
    out.push_back(op);
    if (op >= 0x80) {
      out.push_back(uint8_t(data.size()));
      out.push_back(uint8_t(data.size() >> 8));
      out.insert(out.end(), data.begin(), data.end());
    }
  }
  void patch16(size_t at, size_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
  }
  // Repeated strings share one pool index, found by linear search.
  uint32_t constant(const std::string& s) {
    auto it = std::find(pool.begin(), pool.end(), s);
    if (it != pool.end()) return uint32_t(it - pool.begin());
    pool.push_back(s);
    return uint32_t(pool.size() - 1);
  }

  // Each operand becomes one typed push value. Every string is pooled, with a one-byte index below
  // 256 and a two-byte index otherwise. Booleans, null, undefined and "r:N" registers have their
  // own types.
  bool push(const std::vector<std::string>& t, std::string& error) {
    BitWriter w;
    for (size_t i = 1; i < t.size(); ++i) {
      const std::string& v = t[i];
      if (v[0] == '\'') {
        const uint32_t c = constant(v.substr(1));
        if (c < 256) {
          w.u8(8);
          w.u8(c);
        } else {
          w.u8(9);
          w.u16(c);
        }
      } else if (v == "true" || v == "false") {
        w.u8(5);
        w.u8(v == "true");
      } else if (v == "null") {
        w.u8(2);
      } else if (v == "undefined") {
        w.u8(3);
      } else if (v.rfind("r:", 0) == 0) {
        w.u8(4);
        w.u8(uint32_t(std::stoi(v.substr(2))));
      } else {
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        // Anything left after the number, such as "3x", is an error.
        if (*end) {
          error = "not a value: " + v;
          return false;
        }
        // Integral values in int32 range go in as integers, e.g. 3; 1.5 or 3e9 go in as doubles.
        if (d == std::trunc(d) && std::fabs(d) < 2147483648.0) {
          w.u8(7);
          w.u32(uint32_t(int32_t(d)));
        } else {
          uint64_t bits;
          std::memcpy(&bits, &d, 8);
          w.u8(6);
          // The double's high 32 bits are written before the low 32 bits.
          w.u32(uint32_t(bits >> 32));
          w.u32(uint32_t(bits));
        }
      }
    }
    action(0x96, w.bytes);
    return true;
  }

  bool line(std::string_view text, std::string& error) {
    const std::vector<std::string> t = Tokens(text);
    // Blank lines and lines starting with # produce nothing; a lone token ending in ':' labels the
    // current offset, and a repeated label keeps the later offset.
    if (t.empty() || t[0][0] == '#') return true;
    if (t.size() == 1 && t[0].back() == ':') {
      labels[t[0].substr(0, t[0].size() - 1)] = out.size();
      return true;
    }
    const std::string op = AnsiLower(t[0]);
    // arg drops the quote marker; missing tokens give an empty string or 0.
    auto arg = [&](size_t i) { return i < t.size() ? (t[i][0] == '\'' ? t[i].substr(1) : t[i]) : std::string(); };
    auto number = [&](size_t i) { return i < t.size() ? std::stoi(arg(i)) : 0; };
    for (const auto& [name, code] : kPlainActions)
      if (op == name) {
        action(code);
        return true;
      }
    BitWriter w;
    if (op == "push") return push(t, error);
    if (op == "jump" || op == "if") {
      // Emits a zero offset and records where it sits, to be patched in AssembleActions.
      action(op == "jump" ? 0x99 : 0x9D, {0, 0});
      jumps.emplace_back(out.size() - 2, arg(1));
    } else if (op == "gotoframe") {
      w.u16(uint32_t(number(1)));
      action(0x81, w.bytes);
    } else if (op == "gotolabel" || op == "settarget") {
      w.cstring(arg(1));
      action(op == "gotolabel" ? 0x8C : 0x8B, w.bytes);
    } else if (op == "geturl") {
      w.cstring(arg(1));
      w.cstring(arg(2));
      action(0x83, w.bytes);
    } else if (op == "geturl2" || op == "gotoframe2" || op == "storeregister") {
      w.u8(uint32_t(number(1)));
      action(op == "geturl2" ? 0x9A : op == "gotoframe2" ? 0x9F : 0x87, w.bytes);
    } else if (op == "function" || op == "function2") {
      const bool v2 = op == "function2";
      w.cstring(arg(1));
      const size_t first = v2 ? 4 : 2;
      w.u16(uint32_t(t.size() > first ? t.size() - first : 0));
      if (v2) {
        w.u8(uint32_t(number(2)));
        w.u16(uint32_t(std::stoi(arg(3), nullptr, 0)));
      }
      for (size_t i = first; i < t.size(); ++i) {
        const std::string p = arg(i);
        const size_t colon = p.find(':');
        if (v2) w.u8(colon == std::string::npos ? 0 : uint32_t(std::stoi(p.substr(colon + 1))));
        w.cstring(p.substr(0, colon));
      }
      // The body size is patched at `end`; sizeAt is these last two bytes and the body starts
      // right after the record.
      w.u16(0);
      action(v2 ? 0x8E : 0x9B, w.bytes);
      blocks.push_back({"function", out.size() - 2, out.size()});
    } else if (op == "with") {
      action(0x94, {0, 0});
      blocks.push_back({"with", out.size() - 2, out.size()});
    } else if (op == "try") {
      // Sets both the catch and finally flags; the three sizes are patched at `end`, and the next
      // token names the caught variable.
      w.u8(0x01 | 0x02);
      w.u16(0);
      w.u16(0);
      w.u16(0);
      w.cstring(arg(1));
      action(0x8F, w.bytes);
      const size_t header = out.size() - w.bytes.size();
      Block b{"try"};
      // Skips the flag byte to reach the try size.
      b.trySizeAt = header + 1;
      b.tryStart = out.size();
      blocks.push_back(b);
    } else if (op == "catch" && !blocks.empty() && blocks.back().kind == "try") {
      blocks.back().catchStart = out.size();
    } else if (op == "finally" && !blocks.empty() && blocks.back().kind == "try") {
      blocks.back().finallyStart = out.size();
    } else if (op == "end") {
      if (blocks.empty()) {
        error = "end without a block";
        return false;
      }
      Block b = blocks.back();
      blocks.pop_back();
      if (b.kind == "try") {
        // A missing catch becomes an empty catch where finally begins, and a missing finally an
        // empty one at the end. A try body from 10, catch at 20, end at 30 gives sizes 10, 10 and
        // 0.
        const size_t catchStart = b.catchStart ? b.catchStart : (b.finallyStart ? b.finallyStart : out.size());
        const size_t finallyStart = b.finallyStart ? b.finallyStart : out.size();
        patch16(b.trySizeAt, catchStart - b.tryStart);
        patch16(b.trySizeAt + 2, finallyStart - catchStart);
        patch16(b.trySizeAt + 4, out.size() - finallyStart);
      } else {
        // Function and with sizes count the bytes from the body start to here.
        patch16(b.sizeAt, out.size() - b.bodyStart);
      }
    } else {
      error = "unknown action: " + t[0];
      return false;
    }
    return true;
  }
};

}  // namespace

std::optional<std::vector<uint8_t>> AssembleActions(std::string_view text, std::string* error) {
  Assembler a;
  std::string why;
  size_t start = 0;
  int number = 0;
  // Lines are numbered from 1 for errors; `<=` also reads a last line without a newline, and an
  // empty last line is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    if (!a.line(text.substr(start, end - start), why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    start = end + 1;
  }
  for (const auto& [at, label] : a.jumps) {
    auto it = a.labels.find(label);
    if (it == a.labels.end()) {
      if (error) *error = "no label " + label;
      return std::nullopt;
    }
    // Offsets are relative to the end of the jump record, two bytes past the field. A field at 5
    // with its label at 20 gives 13; a label at 0 gives -7, stored as 0xFFF9.
    const int64_t offset = int64_t(it->second) - int64_t(at + 2);
    a.patch16(at, size_t(uint16_t(int16_t(offset))));
  }
  // The End action terminates the block.
  a.out.push_back(0);
  if (a.pool.empty()) return a.out;
  BitWriter pool;
  pool.u16(uint32_t(a.pool.size()));
  for (const std::string& s : a.pool) pool.cstring(s);
  // The ConstantPool record holds a count and the strings. It goes in front of the code, and jump
  // offsets and block sizes stay right because they are all relative.
  std::vector<uint8_t> code{0x88, uint8_t(pool.bytes.size()), uint8_t(pool.bytes.size() >> 8)};
  code.insert(code.end(), pool.bytes.begin(), pool.bytes.end());
  code.insert(code.end(), a.out.begin(), a.out.end());
  return code;
}

}  // namespace ksx::swf
