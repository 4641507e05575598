/*
 * Keeps every variable as a record appended to VariableRecords and never removed, so a slot number
 * found once stays usable. Names of the form "base[N]" go through AsElement to a per-array
 * Elements entry, dense for small non-negative indexes and a hash map otherwise; all other names
 * are indexed exactly in byName_ and lower-cased in byLowerName_. Name texts live in shared,
 * immutable VariableNameSource objects that the indexes view and that copies of the store share.
 * Construction and assignment from another store take a fresh identity, so slots cached against
 * one store are tied to it.
 */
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
  // Shared by every store; relaxed order suffices because only distinct values matter, not their
  // ordering against other memory.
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
  // A zero must stand alone and unsigned: "a[0]" is an element, while "a[07]", "a[-0]" and
  // "a[-07]" stay plain names.
  if (magnitude.empty() || (magnitude[0] == '0' && (magnitude.size() > 1 || magnitude.size() != digits.size())))
    return std::nullopt;
  int64_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // from_chars takes no '+' and fails on overflow, so "a[+1]" and indexes beyond int64 are plain
  // names too.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return ElementName{name.substr(0, open), index};
}

// Dense positions grow with an array filled from its start, not for one far index.
constexpr size_t kDenseSlack = 64;

}  // namespace

VariableStore::VariableStore() : identity_(NewIdentity()) {}

// Name indexes and arrays refer to the name texts, which the copy shares.
VariableStore::VariableStore(const VariableStore& other)
    : identity_(NewIdentity()),
      names_(other.names_),
      records_(other.records_),
      byName_(other.byName_),
      byLowerName_(other.byLowerName_),
      arrays_(other.arrays_) {}

// A copy shares the name sources, so the string_view keys of byName_ and arrays_ copied from the
// other store keep pointing at live text.
VariableStore& VariableStore::operator=(const VariableStore& other) {
  if (this != &other) {
    identity_ = NewIdentity();
    names_ = other.names_;
    records_ = other.records_;
    byName_ = other.byName_;
    byLowerName_ = other.byLowerName_;
    arrays_ = other.arrays_;
  }
  return *this;
}

const VariableNameSource* VariableStore::newName(std::string_view text, bool array) {
  // Each name is allocated on its own, so its text keeps its address while names_ grows; index
  // keys and VariableName pointers rely on that.
  names_.push_back(std::make_shared<const VariableNameSource>(VariableNameSource{std::string(text), array}));
  return names_.back().get();
}

Variable& VariableStore::append(std::string_view name) {
  // An element-form name creates its array on first use and never enters byName_ or byLowerName_.
  if (const std::optional<ElementName> element = AsElement(name)) {
    Elements* elements = array(element->base);
    return records_[appendElement(elements ? *elements : newArray(element->base), element->index)];
  }
  const size_t slot = records_.size();
  const VariableNameSource* source = newName(name, false);
  Variable& v = records_.append(Variable{VariableName(source, 0), 0.0, {}});
  byName_.emplace(source->text, slot);
  byLowerName_.emplace(AnsiLower(name), slot);  // keeps the earliest spelling
  return v;
}

VariableStore::Elements& VariableStore::newArray(std::string_view base) {
  const VariableNameSource* source = newName(base, true);
  Elements& elements = arrays_[source->text];
  elements.base = source;
  return elements;
}

size_t VariableStore::appendElement(Elements& elements, int64_t i) {
  const size_t slot = records_.size();
  // Dense holds slot + 1 so that 0 can mean none, hence the limit on slot. An index up to 63 past
  // the dense end stays dense: with 10 dense entries, index 50 resizes dense to 51 with zeros
  // between, while index 100 or any negative index goes to sparse.
  if (i >= 0 && uint64_t(i) < elements.dense.size() + kDenseSlack && slot < UINT32_MAX) {
    if (uint64_t(i) == elements.dense.size()) {
      elements.dense.push_back(uint32_t(slot + 1));  // the common case: filled from the start
    } else {
      if (uint64_t(i) > elements.dense.size()) elements.dense.resize(size_t(i) + 1, 0);
      elements.dense[size_t(i)] = uint32_t(slot + 1);
    }
  } else {
    elements.sparse.emplace(i, slot);
  }
  records_.append(Variable{VariableName(elements.base, i), 0.0, {}});
  return slot;
}

size_t VariableStore::findElement(std::string_view base, int64_t index) const {
  const Elements* elements = array(base);
  return elements ? elementSlot(*elements, index) : npos;
}

// The record of "base[index]", appended when missing; true when it existed.
std::pair<size_t, bool> VariableStore::element(std::string_view base, int64_t index) {
  Elements* elements = array(base);
  if (!elements) return {appendElement(newArray(base), index), false};
  if (const size_t slot = elementSlot(*elements, index); slot != npos) return {slot, true};
  return {appendElement(*elements, index), false};
}

bool VariableStore::setElementNumber(std::string_view base, int64_t index, double value) {
  const auto [slot, existed] = element(base, index);
  records_[slot].number = value;
  return existed;
}

bool VariableStore::setElementNumber(Elements& elements, int64_t index, double value) {
  size_t slot = elementSlot(elements, index);
  const bool existed = slot != npos;
  if (!existed) slot = appendElement(elements, index);
  records_[slot].number = value;
  return existed;
}

bool VariableStore::setElementText(std::string_view base, int64_t index, std::string_view text) {
  const auto [slot, existed] = element(base, index);
  Variable& v = records_[slot];
  // A new element made by a text assignment gets kNoNumber, as setText gives a new plain variable.
  if (!existed) v.number = kNoNumber;
  v.text = text;
  return existed;
}

const VariableStore::Elements* VariableStore::array(std::string_view base) const {
  const auto it = arrays_.find(base);
  return it == arrays_.end() ? nullptr : &it->second;
}

VariableStore::Elements* VariableStore::array(std::string_view base) {
  const auto it = arrays_.find(base);
  return it == arrays_.end() ? nullptr : &it->second;
}

size_t VariableStore::elementSlot(const Elements& elements, int64_t index) const {
  if (index >= 0 && uint64_t(index) < elements.dense.size()) {
    // A 0 entry falls through to sparse because an index can be stored there before dense grows
    // past it: index 100, set while dense was empty, keeps its sparse entry after dense reaches
    // 120.
    if (const uint32_t slot = elements.dense[size_t(index)]) return size_t(slot) - 1;
  }
  if (elements.sparse.empty()) return npos;
  const auto it = elements.sparse.find(index);
  return it == elements.sparse.end() ? npos : it->second;
}

size_t VariableStore::slotOf(std::string_view exactName) const {
  // Element names are answered from arrays_ only, since byName_ holds none.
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
  if (const std::optional<ElementName> element = AsElement(lower)) {
    // Lower case keeps the element form, so only elements of an array whose name is
    // the same spelled otherwise can match: the earliest such element is the first.
    size_t first = npos;
    // Visits every array, so the cost grows with the number of arrays; npos as the starting value
    // lets any found slot win.
    for (const auto& [base, elements] : arrays_) {
      if (base.size() != element->base.size() || AnsiLower(base) != element->base) continue;
      if (const size_t slot = elementSlot(elements, element->index); slot < first) first = slot;
    }
    return first == npos ? nullptr : &records_[first];
  }
  const auto it = byLowerName_.find(lower);
  return it == byLowerName_.end() ? nullptr : &records_[it->second];
}

std::string VariableStore::normalizeName(std::string_view name) const {
  // Only the first bracket pair counts, and its inside is looked up as an exact variable name, not
  // evaluated: "a[i]" with i holding 3 gives "a[3]", and "a[2]" keeps its 2 through TextToDouble.
  const size_t open = name.find('[');
  if (open == std::string_view::npos) return std::string(name);
  const size_t close = name.find(']', open + 1);
  if (close == std::string_view::npos) return std::string(name);

  const std::string_view inner = name.substr(open + 1, close - open - 1);
  const Variable* indexVariable = find(inner);
  const double value = indexVariable ? indexVariable->number : TextToDouble(inner);
  // std::to_string of an int64 writes the form AsElement accepts, so the result finds its array.
  const std::string index = std::to_string(SaturateTo<int64_t>(value));

  // A '$' just before '[' or just after ']' moves to before the bracket: "s$[2]" and "s[2]$" each
  // give "s$[2]". Anything else after ']' is dropped.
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
  if (const Variable* v = lookup(name)) return v->text.str();
  return std::nullopt;
}

std::string VariableStore::resolveTextArgument(std::string_view argument) const {
  const std::string_view trimmed = Trim(argument);
  // Starting at the second byte means a lone leading '$' does not mark a text variable.
  if (trimmed.find('$', 1) != std::string_view::npos) {
    if (const Variable* v = lookup(trimmed)) return v->text.str();
  }
  return std::string(argument);
}

double VariableStore::resolveNumberArgument(std::string_view argument) const {
  // Goes through lookup, so indexed names such as "a[i]" are normalised before the search.
  if (const Variable* v = lookup(argument)) return v->number;
  return TextToDouble(argument);
}

}  // namespace ksx
