#include "script/variable_store.h"

#include <atomic>

#include "base/ansi.h"
#include "base/numbers.h"
#include "script/number_text.h"

namespace ksx {
namespace {

uint64_t NewIdentity() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

VariableStore::VariableStore() : identity_(NewIdentity()) {}

VariableStore::VariableStore(const VariableStore& other)
    : identity_(NewIdentity()), records_(other.records_), byName_(other.byName_), byLowerName_(other.byLowerName_) {}

VariableStore& VariableStore::operator=(const VariableStore& other) {
  if (this != &other) {
    identity_ = NewIdentity();
    records_ = other.records_;
    byName_ = other.byName_;
    byLowerName_ = other.byLowerName_;
  }
  return *this;
}

Variable& VariableStore::append(std::string_view name) {
  const size_t index = records_.size();
  records_.push_back(Variable{std::string(name), 0.0, {}});
  byName_.emplace(records_.back().name, index);
  byLowerName_.emplace(AnsiLower(name), index);  // keeps the earliest spelling
  return records_.back();
}

size_t VariableStore::slotOf(std::string_view exactName) const {
  const auto it = byName_.find(exactName);
  return it == byName_.end() ? npos : it->second;
}

bool VariableStore::setNumber(std::string_view name, double value) {
  if (auto it = byName_.find(name); it != byName_.end()) {
    records_[it->second].number = value;
    return true;
  }
  append(name).number = value;
  return false;
}

bool VariableStore::setText(std::string_view name, std::string_view text) {
  if (auto it = byName_.find(name); it != byName_.end()) {
    records_[it->second].text = text;
    return true;
  }
  Variable& v = append(name);
  v.number = kNoNumber;
  v.text = text;
  return false;
}

const Variable* VariableStore::find(std::string_view exactName) const {
  const auto it = byName_.find(exactName);
  return it == byName_.end() ? nullptr : &records_[it->second];
}

const Variable* VariableStore::findIgnoringCase(std::string_view name) const {
  const auto it = byLowerName_.find(AnsiLower(name));
  return it == byLowerName_.end() ? nullptr : &records_[it->second];
}

std::string VariableStore::normalizeName(std::string_view name) const {
  const size_t open = name.find('[');
  if (open == std::string_view::npos) return std::string(name);
  const size_t close = name.find(']', open + 1);
  if (close == std::string_view::npos) return std::string(name);

  const std::string_view inner = name.substr(open + 1, close - open - 1);
  const Variable* indexVariable = find(inner);
  const double value = indexVariable ? indexVariable->number : TextToDouble(inner);
  const std::string index = std::to_string(SaturateTo<int64_t>(value));

  if (open > 0 && name[open - 1] == '$') return std::string(name.substr(0, open - 1)) + "$[" + index + "]";
  if (close + 1 < name.size() && name[close + 1] == '$')
    return std::string(name.substr(0, open)) + "$[" + index + "]";
  return std::string(name.substr(0, open)) + "[" + index + "]";
}

const Variable* VariableStore::lookup(std::string_view name) const { return find(normalizeName(name)); }

std::optional<double> VariableStore::getNumber(std::string_view name) const {
  if (const Variable* v = lookup(name)) return v->number;
  return std::nullopt;
}

std::optional<std::string> VariableStore::getText(std::string_view name) const {
  if (const Variable* v = lookup(name)) return v->text;
  return std::nullopt;
}

std::string VariableStore::resolveTextArgument(std::string_view argument) const {
  const std::string_view trimmed = Trim(argument);
  if (trimmed.find('$', 1) != std::string_view::npos) {
    if (const Variable* v = lookup(trimmed)) return v->text;
  }
  return std::string(argument);
}

double VariableStore::resolveNumberArgument(std::string_view argument) const {
  if (const Variable* v = lookup(argument)) return v->number;
  return TextToDouble(argument);
}

}  // namespace ksx
