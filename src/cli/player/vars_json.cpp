/*
 * Writes a run's variables as a JSON list with one object per line, using JsonQuote for the texts
 * and JsonNumber for the numbers.
 */
#include "cli/player/vars_json.h"

#include <charconv>
#include <cmath>

#include "platform/headless/trace_writer.h"

namespace ksx {
namespace {

std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";  // JSON has no infinities
  char buf[64];
  // to_chars with no format gives the shortest text that reads back as the same double; if it
  // fails, the value is written as null.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "null";
}

}  // namespace

std::string VariablesJson(const VariableStore& store) {
  std::string out = "[";
  bool first = true;
  for (const Variable& v : store.records()) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += "{\"name\": " + JsonQuote(v.name.str()) + ", \"number\": " + JsonNumber(v.number) +
           ", \"text\": " + JsonQuote(v.text.str()) + "}";
  }
  // An empty store gives "[]\n"; otherwise the closing bracket goes on its own line.
  out += first ? "]\n" : "\n]\n";
  return out;
}

}  // namespace ksx
