#include "script/variable_store.h"

#include <atomic>
#include <charconv>
#include <optional>

#include "base/ansi.h"
#include "base/numbers.h"
#include "script/number_text.h"

namespace ksx {
namespace {

uint64_t NewIdentity() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

struct ElementName {
  std::string_view base;
  int64_t index;
};

// "base[N]" with N written as "%lld" writes it (no sign but '-', no leading zeros, no
// "-0"), the form the evaluator gives element names. Other names stay plain names.
std::optional<ElementName> AsElement(std::string_view name) {
  if (name.size() < 3 || name.back() != ']') return std::nullopt;
  const size_t open = name.rfind('[');
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
  const std::string_view magnitude = digits.starts_with('-') ? digits.substr(1) : digits;
  if (magnitude.empty() || (magnitude[0] == '0' && (magnitude.size() > 1 || magnitude.size() != digits.size())))
    return std::nullopt;
  int64_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return ElementName{name.substr(0, open), index};
}

// Dense positions grow with an array filled from its start, not for one far index.
constexpr size_t kDenseSlack = 64;

}  // namespace

VariableStore::VariableStore() : identity_(NewIdentity()) {}

VariableStore::VariableStore(const VariableStore& other)
    : identity_(NewIdentity()),
      records_(other.records_),
      byName_(other.byName_),
      byLowerName_(other.byLowerName_),
      arrays_(other.arrays_) {}

VariableStore& VariableStore::operator=(const VariableStore& other) {
  if (this != &other) {
    identity_ = NewIdentity();
    records_ = other.records_;
    byName_ = other.byName_;
    byLowerName_ = other.byLowerName_;
    arrays_ = other.arrays_;
  }
  return *this;
}

Variable& VariableStore::append(std::string_view name) {
  const size_t index = records_.size();
  if (const std::optional<ElementName> element = AsElement(name))
    return appendElement(std::string(name), element->base, element->index);
  records_.push_back(Variable{std::string(name), 0.0, {}});
  byName_.emplace(records_.back().name, index);
  byLowerName_.emplace(AnsiLower(name), index);  // keeps the earliest spelling
  return records_.back();
}

Variable& VariableStore::appendElement(std::string name, std::string_view base, int64_t i) {
  auto it = arrays_.find(base);
  if (it == arrays_.end()) it = arrays_.emplace(std::string(base), Elements{}).first;
  return appendElement(std::move(name), it->second, i);
}

Variable& VariableStore::appendElement(std::string name, Elements& elements, int64_t i) {
  const size_t index = records_.size();
  if (i >= 0 && uint64_t(i) < elements.dense.size() + kDenseSlack) {
    if (uint64_t(i) >= elements.dense.size()) elements.dense.resize(size_t(i) + 1, 0);
    elements.dense[size_t(i)] = index + 1;
  } else {
    elements.sparse.emplace(i, index);
  }
  records_.push_back(Variable{std::move(name), 0.0, {}});
  return records_.back();
}

size_t VariableStore::findElement(std::string_view base, int64_t index) const {
  const Elements* elements = array(base);
  return elements ? elementSlot(*elements, index) : npos;
}

// The record of "base[index]", appended when missing; true when it existed.
std::pair<Variable*, bool> VariableStore::element(std::string_view base, int64_t index) {
  auto it = arrays_.find(base);
  if (it == arrays_.end()) {
    it = arrays_.emplace(std::string(base), Elements{}).first;
  } else if (const size_t slot = elementSlot(it->second, index); slot != npos) {
    return {&records_[slot], true};
  }
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, index);
  std::string name;
  name.reserve(base.size() + size_t(written.ptr - digits) + 2);
  name.append(base).append(1, '[').append(digits, written.ptr).append(1, ']');
  return {&appendElement(std::move(name), it->second, index), false};
}

bool VariableStore::setElementNumber(std::string_view base, int64_t index, double value) {
  const auto [v, existed] = element(base, index);
  v->number = value;
  return existed;
}

bool VariableStore::setElementText(std::string_view base, int64_t index, std::string_view text) {
  const auto [v, existed] = element(base, index);
  if (!existed) v->number = kNoNumber;
  v->text = text;
  return existed;
}

const VariableStore::Elements* VariableStore::array(std::string_view base) const {
  const auto it = arrays_.find(base);
  return it == arrays_.end() ? nullptr : &it->second;
}

size_t VariableStore::elementSlot(const Elements& elements, int64_t index) const {
  if (index >= 0 && uint64_t(index) < elements.dense.size()) {
    if (const size_t slot = elements.dense[size_t(index)]) return slot - 1;
  }
  if (elements.sparse.empty()) return npos;
  const auto it = elements.sparse.find(index);
  return it == elements.sparse.end() ? npos : it->second;
}

size_t VariableStore::slotOf(std::string_view exactName) const {
  if (const std::optional<ElementName> element = AsElement(exactName)) return findElement(element->base, element->index);
  const auto it = byName_.find(exactName);
  return it == byName_.end() ? npos : it->second;
}

bool VariableStore::setNumber(std::string_view name, double value) {
  if (const size_t slot = slotOf(name); slot != npos) {
    records_[slot].number = value;
    return true;
  }
  append(name).number = value;
  return false;
}

bool VariableStore::setText(std::string_view name, std::string_view text) {
  if (const size_t slot = slotOf(name); slot != npos) {
    records_[slot].text = text;
    return true;
  }
  Variable& v = append(name);
  v.number = kNoNumber;
  v.text = text;
  return false;
}

const Variable* VariableStore::find(std::string_view exactName) const {
  const size_t slot = slotOf(exactName);
  return slot == npos ? nullptr : &records_[slot];
}

const Variable* VariableStore::findIgnoringCase(std::string_view name) const {
  const std::string lower = AnsiLower(name);
  if (AsElement(lower)) {
    // Element names are kept by array, not by spelling; nothing asks for them this
    // way in a loop, so the list is searched.
    for (const Variable& v : records_) {
      if (v.name.size() == lower.size() && AnsiLower(v.name) == lower) return &v;
    }
    return nullptr;
  }
  const auto it = byLowerName_.find(lower);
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
