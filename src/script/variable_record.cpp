/*
 * Builds an element's name on demand from its array's shared text and its index, and compares and
 * prints names through that text.
 */
#include "script/variable_record.h"

#include <charconv>
#include <ostream>

namespace ksx {

std::string VariableName::str() const {
  if (!source_->array) return source_->text;
  // 24 bytes hold any int64 in decimal, sign included.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, index_);
  std::string name;
  name.reserve(source_->text.size() + size_t(written.ptr - digits) + 2);
  name.append(source_->text).append(1, '[').append(digits, written.ptr).append(1, ']');
  return name;
}

bool operator==(const VariableName& name, std::string_view text) {
  if (!name.isElement()) return name.base() == text;
  // The prefix test rejects most other names before str() builds a new string.
  return text.starts_with(name.base()) && text == name.str();
}

std::ostream& operator<<(std::ostream& out, const VariableName& name) { return out << name.str(); }

std::ostream& operator<<(std::ostream& out, const VariableText& text) { return out << text.str(); }

}  // namespace ksx
