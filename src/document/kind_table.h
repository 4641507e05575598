#pragma once
// A value for every object kind, looked up by kind number. A table is written as a
// list of {kind, value} rows and does not compile unless it has exactly one row for
// every kind, so a new kind cannot be forgotten by any layer that tells kinds apart.
#include <array>
#include <cstddef>
#include <cstdint>

#include "document/object_kind.h"

namespace ksx {

// Never defined: a table that reaches it is no constant, and the compiler names it.
void KindTableNamesAKindTwiceOrANumberThatIsNoKind();

template <typename T>
struct KindRow {
  ObjectKind kind;
  T value;
};

template <typename T>
class KindTable {
 public:
  template <size_t N>
  consteval KindTable(const KindRow<T> (&rows)[N]) {
    static_assert(N == kObjectKinds.size(), "a kind table has exactly one row for every kind");
    std::array<bool, kSlots> seen{};
    for (const KindRow<T>& row : rows) {
      const auto slot = size_t(uint32_t(row.kind));
      if (slot >= kSlots || !IsObjectKind(row.kind) || seen[slot]) KindTableNamesAKindTwiceOrANumberThatIsNoKind();
      seen[slot] = true;
      values_[slot] = row.value;
    }
  }

  // The kind's value; a value-initialised T for a number no kind has.
  constexpr const T& operator[](ObjectKind kind) const {
    const auto slot = size_t(uint32_t(kind));
    return slot < kSlots ? values_[slot] : kNone;
  }

 private:
  static constexpr size_t kSlots = size_t(kLastObjectKind) + 1;
  static constexpr T kNone{};
  std::array<T, kSlots> values_{};
};

}  // namespace ksx
