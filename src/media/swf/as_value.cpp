/*
 * Interns names as atoms that own their text and a borrowed string value, and converts numbers to
 * and from text by the player's rules. intern makes one atom per distinct text and then interns
 * its lower-case form, so each atom's folded points at the case-insensitive key. internText stores
 * the resulting atom on the shared string, so a later intern of that string skips the map.
 */
#include "media/swf/as_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/ansi.h"

namespace ksx::swf {

AtomTable::AtomTable() {
  overflow_.owned = std::make_unique<StringData>();
  overflow_.owned->atom = &overflow_;
  overflow_.value = StringRef::Borrow(overflow_.owned.get());
}

const Atom* AtomTable::intern(std::string_view text) {
  if (auto it = atoms_.find(text); it != atoms_.end()) return it->second.get();
  if (atoms_.size() >= kMaxAtoms) {
    full_ = true;
    return &overflow_;
  }
  auto atom = std::make_unique<Atom>();
  atom->text = std::string(text);
  atom->owned = std::make_unique<StringData>();
  atom->owned->text = atom->text;
  atom->owned->atom = atom.get();
  atom->value = StringRef::Borrow(atom->owned.get());
  atom->path = text.find_first_of("/:.") != std::string_view::npos;
  Atom* raw = atom.get();
  // The map key views the atom's own text, which stays valid as long as the map entry owns the
  // atom.
  atoms_.emplace(std::string_view(raw->text), std::move(atom));
  const std::string lower = AnsiLower(text);
  // Recursion stops after one step, since the lower-case text is its own lower form: "Foo" interns
  // "foo", whose folded is itself.
  raw->folded = lower == text ? raw : intern(lower);
  return raw;
}

const Atom* AtomTable::internText(const StringRef& s) {
  const Atom* a = intern(std::string_view(s.text()));
  if (s.data()) s.data()->atom = a;
  return a;
}

std::string NumberToText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  char buf[40];
  // Whole numbers below 1e15 print with no fraction or exponent: 12.0 gives "12". 1e15 goes to
  // %.15g and gives "1e+15".
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  // "1e-05" is written "1e-5".
  if (auto e = s.find('e'); e != std::string::npos) {
    // digits skips the exponent's sign, then leading zeros are dropped but its last digit is kept.
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

double TextToNumber(std::string_view text, int version) {
  const std::string_view t = Trim(text);
  if (t.empty()) return version >= 7 ? NAN : 0;
  std::string s(t);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str() + 2, &end, 16);
    // "0x1A" gives 26, and any trailing non-hex character gives NaN.
    return *end ? NAN : double(v);
  }
  if (s == "Infinity") return INFINITY;
  if (s == "-Infinity") return -INFINITY;
  // Decimal only: strtod would also take "inf", "nan" and hex floats.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return NAN;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return *end ? NAN : v;
}

double LeadingNumber(std::string_view text) {
  std::string s(Trim(text));
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Unlike TextToNumber, trailing text is accepted: "12px" gives 12, and "px" gives 0 because
  // strtod consumed nothing.
  return end == s.c_str() || std::isnan(v) ? 0 : v;
}

}  // namespace ksx::swf
