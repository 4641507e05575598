#pragma once
// One record of the variable store and the list that holds them in creation order.
// Kept small because an array of half a million elements is half a million records: a
// name refers to text the store keeps ("base[N]" is written out when asked for), and
// an empty text takes no room of its own.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ksx {

// What a name refers to: a plain variable's whole name, or an array's base.
struct VariableNameSource {
  std::string text;
  bool array = false;
};

// A plain name ("count", "s$") or an element's array and index ("a[5]", "s$[-1]", the
// index written as "%lld" writes it). Reads its text from the store that made it.
class VariableName {
 public:
  VariableName(const VariableNameSource* source, int64_t index) : source_(source), index_(index) {}

  std::string str() const;
  bool isElement() const { return source_->array; }
  // The whole name of a plain variable, the array's name of an element.
  std::string_view base() const { return source_->text; }
  int64_t index() const { return index_; }

  friend bool operator==(const VariableName& name, std::string_view text);
  friend std::string operator+(const VariableName& name, std::string_view text) { return name.str().append(text); }

 private:
  const VariableNameSource* source_;
  int64_t index_;
};
std::ostream& operator<<(std::ostream& out, const VariableName& name);

inline const std::string kEmptyVariableText;

// A record's text; reads as a std::string.
class VariableText {
 public:
  VariableText() = default;
  VariableText(const VariableText& other)
      : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  VariableText(VariableText&&) noexcept = default;
  VariableText& operator=(const VariableText& other) { return *this = std::string_view(other.str()); }
  VariableText& operator=(VariableText&&) noexcept = default;
  VariableText& operator=(std::string_view text) {
    if (text.empty())
      text_.reset();
    else if (text_)
      text_->assign(text);
    else
      text_ = std::make_unique<std::string>(text);
    return *this;
  }

  const std::string& str() const { return text_ ? *text_ : kEmptyVariableText; }
  operator const std::string&() const { return str(); }
  bool empty() const { return !text_ || text_->empty(); }

  friend bool operator==(const VariableText& a, std::string_view b) { return std::string_view(a.str()) == b; }

 private:
  std::unique_ptr<std::string> text_;  // none while empty
};
std::ostream& operator<<(std::ostream& out, const VariableText& text);

struct Variable {
  VariableName name;
  double number = 0.0;
  VariableText text;
};

// Records by position, in blocks that double in size: appending never moves a record,
// so a store that grows to a million records copies none and touches each page once.
class VariableRecords {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Variable& operator[](size_t slot) const {
    const auto [block, offset] = place(slot);
    return blocks_[block][offset];
  }
  Variable& operator[](size_t slot) {
    const auto [block, offset] = place(slot);
    return blocks_[block][offset];
  }
  const Variable& front() const { return (*this)[0]; }
  const Variable& back() const { return (*this)[size_ - 1]; }

  Variable& append(Variable&& record) {
    if (blocks_.empty() || blocks_.back().size() == (kFirstBlock << (blocks_.size() - 1)))
      blocks_.emplace_back().reserve(kFirstBlock << blocks_.size());
    ++size_;
    return blocks_.back().emplace_back(std::move(record));
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Variable;
    using difference_type = std::ptrdiff_t;
    using pointer = const Variable*;
    using reference = const Variable&;

    const_iterator() = default;
    const_iterator(const VariableRecords* records, size_t slot) : records_(records), slot_(slot) {}
    reference operator*() const { return (*records_)[slot_]; }
    pointer operator->() const { return &(*records_)[slot_]; }
    const_iterator& operator++() {
      ++slot_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++slot_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return slot_ == other.slot_; }

   private:
    const VariableRecords* records_ = nullptr;
    size_t slot_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  static constexpr size_t kFirstBlock = 16;

  // Block b holds positions [16 * (2^b - 1), 16 * (2^(b+1) - 1)).
  static std::pair<size_t, size_t> place(size_t slot) {
    const size_t shifted = slot + kFirstBlock;
    const size_t block = size_t(std::bit_width(shifted)) - size_t(std::bit_width(kFirstBlock));
    return {block, shifted - (kFirstBlock << block)};
  }

  std::vector<std::vector<Variable>> blocks_;
  size_t size_ = 0;
};

}  // namespace ksx
