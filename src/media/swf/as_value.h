#pragma once
// Script values: undefined, null, booleans, numbers, strings (shared, immutable) and
// objects (owned by the heap). Names used as property keys are interned as atoms, so a
// lookup compares pointers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ksx::swf {

struct Object;
struct Atom;

// An immutable shared string; `atom` is set once it has been interned.
struct StringData {
  uint32_t refs = 0;
  const Atom* atom = nullptr;
  std::string text;
};

class StringRef {
 public:
  StringRef() = default;
  explicit StringRef(StringData* d) : d_(d) { if (d_) ++d_->refs; }
  StringRef(const StringRef& o) : d_(o.d_) { if (d_) ++d_->refs; }
  StringRef(StringRef&& o) noexcept : d_(o.d_) { o.d_ = nullptr; }
  StringRef& operator=(const StringRef& o) noexcept {
    if (o.d_) ++o.d_->refs;
    release();
    d_ = o.d_;
    return *this;
  }
  StringRef& operator=(StringRef&& o) noexcept {
    if (this != &o) {
      release();
      d_ = std::exchange(o.d_, nullptr);
    }
    return *this;
  }
  ~StringRef() { release(); }
  static StringRef Make(std::string text) {
    auto* d = new StringData;
    d->text = std::move(text);
    return StringRef(d);
  }
  const std::string& text() const { static const std::string kEmpty; return d_ ? d_->text : kEmpty; }
  const Atom* atom() const { return d_ ? d_->atom : nullptr; }
  StringData* data() const { return d_; }

 private:
  void release() {
    if (d_ && --d_->refs == 0) delete d_;
  }
  StringData* d_ = nullptr;
};

struct Atom {
  std::string text;
  const Atom* folded = this;  // the lower-case atom, the key when names ignore case
  StringRef value;            // the same text as a string value
  bool path = false;          // holds '/', ':' or '.': a target path, not a plain name
};

class AtomTable {
 public:
  const Atom* intern(std::string_view text);
  const Atom* intern(const StringRef& s) { return s.atom() ? s.atom() : internText(s); }
  size_t size() const { return atoms_.size(); }

 private:
  const Atom* internText(const StringRef& s);
  std::unordered_map<std::string_view, std::unique_ptr<Atom>> atoms_;
};

enum class ValueType : uint8_t { Undefined, Null, Boolean, Number, String, Object };

struct Value {
  ValueType type = ValueType::Undefined;
  union {
    double number;
    bool boolean;
    Object* object;
  };
  StringRef string;

  Value() : number(0) {}
  static Value Null() { Value v; v.type = ValueType::Null; return v; }
  Value(bool b) : type(ValueType::Boolean), number(0) { boolean = b; }
  Value(double n) : type(ValueType::Number), number(n) {}
  Value(int n) : type(ValueType::Number), number(n) {}
  Value(StringRef s) : type(ValueType::String), number(0), string(std::move(s)) {}
  Value(Object* o) : type(o ? ValueType::Object : ValueType::Null), number(0) { object = o; }
  static Value Text(std::string s) { return Value(StringRef::Make(std::move(s))); }

  bool isUndefined() const { return type == ValueType::Undefined; }
  bool isNullish() const { return type == ValueType::Undefined || type == ValueType::Null; }
  bool isObject() const { return type == ValueType::Object; }
  bool isString() const { return type == ValueType::String; }
  bool isNumber() const { return type == ValueType::Number; }
};

// The player's number texts: whole numbers plainly, others with 15 significant digits.
std::string NumberToText(double v);
// A text as a number: decimal or 0x hex, surrounding white space allowed; NaN otherwise
// (the empty text is 0 before version 7).
double TextToNumber(std::string_view text, int version);
// The leading number of a text, 0 when there is none (the version 4 rule).
double LeadingNumber(std::string_view text);

}  // namespace ksx::swf
