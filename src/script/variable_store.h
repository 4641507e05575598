#pragma once
// The global script variables. One list in creation order; a lookup takes the first
// record whose name matches. Text variables carry '$' in their names, array elements
// their index ("a[3]", "s$[-1]"). Indexed by name so lookups do not scan the list;
// array elements by their array and index, so loops over arrays build no names.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/variable_record.h"

namespace ksx {

// The number of a record that a text assignment created: "no number here".
inline constexpr double kNoNumber = 1e-99;

class VariableStore {
 public:
  VariableStore();
  VariableStore(const VariableStore& other);
  VariableStore& operator=(const VariableStore& other);

  // Exact names. Each sets only its own half of the record, or appends a record whose
  // other half is empty (text) or kNoNumber (number). True when the record existed.
  bool setNumber(std::string_view name, double value);
  bool setText(std::string_view name, std::string_view text);

  const Variable* find(std::string_view exactName) const;
  // First record, in creation order, whose name equals `name` ignoring letter case.
  const Variable* findIgnoringCase(std::string_view name) const;

  // A name passed as text by a command or a function: "a[i]", "a$[2]" and "a[2]$"
  // become "a[<value>]" / "a$[<value>]", the index being a numeric variable's value or
  // the text read as a number (never an expression), truncated.
  std::string normalizeName(std::string_view name) const;
  // Normalised, then exact.
  const Variable* lookup(std::string_view name) const;
  std::optional<double> getNumber(std::string_view name) const;
  std::optional<std::string> getText(std::string_view name) const;

  // A command's text argument: the text of the variable it names when it is written as
  // a text variable ('$' after its first character) and exists, else the argument as
  // written (untrimmed).
  std::string resolveTextArgument(std::string_view argument) const;
  // A command's number argument: the number of the variable it names, else the
  // argument read as a number (0 when it is none).
  double resolveNumberArgument(std::string_view argument) const;

  const VariableRecords& records() const { return records_; }
  size_t size() const { return records_.size(); }

  // Records never move or go away, so a position found once stays valid for as long
  // as the store keeps its identity (a new one on construction and assignment): the
  // evaluator keeps positions instead of searching by name every time.
  static constexpr size_t npos = size_t(-1);
  uint64_t identity() const { return identity_; }
  size_t slotOf(std::string_view exactName) const;
  const Variable& at(size_t slot) const { return records_[slot]; }
  // Records stay at their addresses too, so the evaluator may hold this instead.
  Variable& record(size_t slot) { return records_[slot]; }

  // The records named base + "[N]" ("a[5]", "s$[-1]", N in decimal as "%lld" writes
  // it). An array stays at its address, and its elements at their positions, for as
  // long as the store keeps its identity.
  struct Elements {
    std::vector<uint32_t> dense;                 // at index i >= 0: slot + 1, or 0 for none
    std::unordered_map<int64_t, size_t> sparse;  // indexes far beyond the dense ones
    const VariableNameSource* base = nullptr;
  };
  // None until the array's first element exists.
  const Elements* array(std::string_view base) const;
  Elements* array(std::string_view base);
  size_t elementSlot(const Elements& array, int64_t index) const;
  // setNumber and setText of the element "base[index]".
  bool setElementNumber(std::string_view base, int64_t index, double value);
  bool setElementText(std::string_view base, int64_t index, std::string_view text);
  // The same for an array of this store, without finding it by name again.
  bool setElementNumber(Elements& array, int64_t index, double value);

 private:
  // Names are never changed, so copies of a store share them.
  using NameSources = std::vector<std::shared_ptr<const VariableNameSource>>;
  using NameIndex = std::unordered_map<std::string_view, size_t>;
  using LowerNameIndex = std::unordered_map<std::string, size_t>;

  const VariableNameSource* newName(std::string_view text, bool array);
  Variable& append(std::string_view name);
  Elements& newArray(std::string_view base);
  size_t appendElement(Elements& elements, int64_t index);
  std::pair<size_t, bool> element(std::string_view base, int64_t index);
  size_t findElement(std::string_view base, int64_t index) const;

  uint64_t identity_;
  NameSources names_;
  VariableRecords records_;
  NameIndex byName_;            // every record but array elements
  LowerNameIndex byLowerName_;  // first record of each spelling, array elements aside
  std::unordered_map<std::string_view, Elements> arrays_;
};

}  // namespace ksx
