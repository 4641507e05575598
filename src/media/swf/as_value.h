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

// A reference to a shared string. References to the texts of atoms are borrowed and not
// counted (the pointer's low bit marks them): atoms live as long as the interpreter, and
// pushing and popping names is then free of reference counting.
class StringRef {
 public:
  StringRef() = default;
  explicit StringRef(StringData* d) : bits_(uintptr_t(d)) { retain(); }
  StringRef(const StringRef& o) : bits_(o.bits_) { retain(); }
  StringRef(StringRef&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
  StringRef& operator=(const StringRef& o) noexcept {
    o.retain();
    release();
    bits_ = o.bits_;
    return *this;
  }
  StringRef& operator=(StringRef&& o) noexcept {
    if (this != &o) {
      release();
      bits_ = std::exchange(o.bits_, 0);
    }
    return *this;
  }
  ~StringRef() { release(); }
  static StringRef Make(std::string text) {
    auto* d = new StringData;
    d->text = std::move(text);
    return StringRef(d);
  }
  // A reference that does not keep `d` alive: its owner must outlive every copy.
  static StringRef Borrow(StringData* d) {
    StringRef r;
    r.bits_ = uintptr_t(d) | kBorrowed;
    return r;
  }
  const std::string& text() const { static const std::string kEmpty; return bits_ ? data()->text : kEmpty; }
  const Atom* atom() const { return bits_ ? data()->atom : nullptr; }
  StringData* data() const { return reinterpret_cast<StringData*>(bits_ & ~kBorrowed); }

 private:
  static constexpr uintptr_t kBorrowed = 1;
  bool counted() const { return bits_ && !(bits_ & kBorrowed); }
  void retain() const {
    if (counted()) ++data()->refs;
  }
  void release() {
    if (counted() && --data()->refs == 0) delete data();
  }
  uintptr_t bits_ = 0;
};

struct Atom {
  std::string text;
  const Atom* folded = this;  // the lower-case atom, the key when names ignore case
  StringRef value;            // the same text as a string value, borrowed from `owned`
  std::unique_ptr<StringData> owned;
  bool path = false;          // holds '/', ':' or '.': a target path, not a plain name
};

// Names are never freed, so a script making new ones in a loop is stopped at this many.
inline constexpr size_t kMaxAtoms = 100'000;

class AtomTable {
 public:
  AtomTable();
  // Past the ceiling a new name gets one stand-in atom, and the table reports itself full.
  const Atom* intern(std::string_view text);
  const Atom* intern(const StringRef& s) { return s.atom() ? s.atom() : internText(s); }
  size_t size() const { return atoms_.size(); }
  bool full() const { return full_; }

 private:
  const Atom* internText(const StringRef& s);
  Atom overflow_;
  bool full_ = false;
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
