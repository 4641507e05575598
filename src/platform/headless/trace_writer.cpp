/*
 * Turns trace events into single-line JSON objects and appends them to a file. FormatTraceLine
 * writes the time and the event name first, then each field as a bare integer or a quoted text.
 * JsonQuote converts Windows-1252 to UTF-8 before escaping. TraceWriter owns the file, stamps each
 * line from its clock, and drops events while no file is open.
 */
#include "platform/headless/trace_writer.h"

#include "base/ansi.h"

namespace ksx {

std::string JsonQuote(std::string_view ansi) {
  std::string utf8 = AnsiToUtf8(ansi);
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string FormatTraceLine(int64_t timeMs, std::string_view event, std::span<const TraceField> fields) {
  std::string line = "{\"t\":" + std::to_string(timeMs) + ",\"ev\":" + JsonQuote(event);
  for (const TraceField& f : fields) {
    line += ',' + JsonQuote(f.name) + ':';
    // A field holds either an integer, written bare, or a text view, written quoted.
    if (const int64_t* n = std::get_if<int64_t>(&f.value)) {
      line += std::to_string(*n);
    } else {
      line += JsonQuote(std::get<std::string_view>(f.value));
    }
  }
  line += '}';
  return line;
}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

bool TraceWriter::open(const std::string& path) {
  // Reopening closes the previous file first. good_ then reflects only the new open.
  if (file_) std::fclose(file_);
  // "w" truncates an existing file, and "e" is the glibc flag for close-on-exec.
  file_ = std::fopen(path.c_str(), "wbe");
  good_ = file_ != nullptr;
  return good_;
}

void TraceWriter::recordFields(std::string_view event, std::span<const TraceField> fields) {
  if (!file_) return;
  std::string line = FormatTraceLine(now_(), event, fields);
  line += '\n';
  // Flushed line by line: a run that is killed still leaves every event up to then.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) good_ = false;
}

}  // namespace ksx
