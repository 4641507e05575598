/*
 * Exercises the variable store, number-to-text conversion and the profile load and save helpers.
 * VariableStore keeps records in creation order, each with a number half and a text half; element
 * names such as a[i]$ are normalised to a canonical spelling with an integer index before lookups,
 * and elements can also be reached by array and index. FormatNumber, TextToDouble and
 * TextToInteger convert between numbers and text, and an in-memory ProfileStore shows how
 * SaveVariable and LoadVariable choose between strings and integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "script/number_text.h"
#include "script/variable_profile.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

// setNumber and setText return false when they create a record and true when they update one; an
// update changes only its own half, so n keeps 3 after getting a text.
TEST(VariableStore, KeepsCreationOrderAndSetsOnlyOneHalfOfARecord) {
  VariableStore store;
  EXPECT_FALSE(store.setNumber("n", 3));
  EXPECT_FALSE(store.setText("s$", "hi"));
  EXPECT_TRUE(store.setText("n", "text beside a number"));
  EXPECT_TRUE(store.setNumber("s$", 7));
  EXPECT_FALSE(store.setText("t$", ""));

  ASSERT_EQ(store.size(), 3u);
  const auto& r = store.records();
  EXPECT_EQ(r[0].name, "n");
  EXPECT_EQ(r[0].number, 3);
  EXPECT_EQ(r[0].text, "text beside a number");
  EXPECT_EQ(r[1].name, "s$");
  EXPECT_EQ(r[1].number, 7);
  EXPECT_EQ(r[1].text, "hi");
  // A record a text made carries the "no number" marker, a number's an empty text.
  EXPECT_EQ(r[2].number, kNoNumber);
  EXPECT_EQ(r[2].text, "");
}

// findIgnoringCase returns the earliest-created match, which is why "first" wins over the later
// cbk_pagename.
TEST(VariableStore, NamesAreCaseSensitiveExceptForTheIgnoringCaseSearch) {
  VariableStore store;
  store.setText("a$", "x");
  EXPECT_EQ(store.find("A$"), nullptr);
  EXPECT_FALSE(store.getText("A$").has_value());

  store.setText("CBK_PageName", "first");
  store.setText("cbk_pagename", "second");  // a distinct record, created later
  const Variable* v = store.findIgnoringCase("CBK_PAGENAME");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->text, "first");
  EXPECT_EQ(store.find("cbk_pagename")->text, "second");
  EXPECT_EQ(store.findIgnoringCase("CBK_Nothing"), nullptr);
}

// normalizeName moves a trailing $ before the brackets and turns the index into an integer: a
// variable name gives its number, anything else is read as leading number text, then truncated
// toward zero (1.9 to 1, -2.9 to -2, -0.5 to 0) and clamped, so 1e30 becomes INT64_MAX.
TEST(VariableStore, NormalisesIndexedNames) {
  VariableStore store;
  store.setNumber("i", 3);
  store.setNumber("neg", -2.9);
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"s$", "s$"},
      {"a[2]", "a[2]"},
      {"a[i]", "a[3]"},
      {"a$[i]", "a$[3]"},
      {"a[i]$", "a$[3]"},
      {"a[1.9]", "a[1]"},
      {"a[neg]", "a[-2]"},
      {"a[-0.5]", "a[0]"},
      {"a[unknown]", "a[0]"},
      {"a$[i+1]", "a$[0]"},  // no expressions here: "i+1" is read as a number
      {"a$[2abc]", "a$[2]"},
      {"a[", "a["},
      {"a]1[", "a]1["},
      {"a[1e30]", "a[9223372036854775807]"},
  };
  for (const auto& [written, stored] : cases) EXPECT_EQ(store.normalizeName(written), stored) << written;
}

// With k = 2, a[k] and a[2.7] both normalise to a[2], and s[k]$ to s$[2].
TEST(VariableStore, LookupsByNameNormaliseFirst) {
  VariableStore store;
  store.setNumber("k", 2);
  store.setNumber("a[2]", 5);
  store.setText("s$[2]", "two");
  EXPECT_EQ(store.getNumber("a[k]"), 5);
  EXPECT_EQ(store.getNumber("a[2.7]"), 5);
  EXPECT_EQ(store.getText("s[k]$"), "two");
  EXPECT_FALSE(store.getNumber("a[3]").has_value());
}

// Element names ("a[5]") are kept by array and index, every other name by spelling;
// either way a name finds the one record it created, in creation order.
TEST(VariableStore, ElementNamesAndLookalikesEachKeepTheirOwnRecord) {
  VariableStore store;
  const char* names[] = {
      "a[5]", "a[05]", "a[-0]", "a[0]", "a[+1]", "a[ 1]", "a[1]", "a[-3]", "a[1][2]", "[4]", "a[]",
      "a[9223372036854775807]", "a[-9223372036854775808]", "a[99999999999999999999]", "a[1000000]", "s$[2]",
  };
  // Every name is new, so each setNumber returns false and stores its position i, which the next
  // loop checks through find and slotOf.
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_FALSE(store.setNumber(names[i], double(i))) << names[i];
  ASSERT_EQ(store.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(store.records()[i].name, names[i]);
    const Variable* v = store.find(names[i]);
    ASSERT_NE(v, nullptr) << names[i];
    EXPECT_EQ(v->number, double(i)) << names[i];
    EXPECT_EQ(store.slotOf(names[i]), i) << names[i];
    EXPECT_TRUE(store.setNumber(names[i], double(i) + 0.5)) << names[i];
  }
  EXPECT_EQ(store.size(), std::size(names));
  EXPECT_EQ(store.find("a[2]"), nullptr);
  EXPECT_EQ(store.find("a[-1]"), nullptr);
  EXPECT_EQ(store.find("b[5]"), nullptr);

  // By array and index: the same records, dense and far indexes alike.
  const VariableStore::Elements* a = store.array("a");
  ASSERT_NE(a, nullptr);
  // Slots are positions in names, so a[5] is slot 0 and a[1000000] slot 14; the lookalikes a[05],
  // a[-0], a[+1] and a[ 1] are not elements 5, 0 or 1 of a, and a[99999999999999999999] is not
  // element INT64_MAX.
  const std::pair<int64_t, size_t> elements[] = {{5, 0}, {0, 3}, {1, 6}, {-3, 7}, {1000000, 14},
                                                 {INT64_MAX, 11}, {INT64_MIN, 12}};
  for (const auto& [index, slot] : elements) EXPECT_EQ(store.elementSlot(*a, index), slot) << index;
  EXPECT_EQ(store.elementSlot(*a, 2), VariableStore::npos);
  EXPECT_EQ(store.elementSlot(*a, 999999), VariableStore::npos);
  EXPECT_EQ(store.array("b"), nullptr);
  // a[1][2] is element 2 of the array a[1], so only the last bracket pair is the index.
  EXPECT_EQ(store.elementSlot(*store.array("a[1]"), 2), 8u);

  // Setting by array and index is setting by the element's name.
  EXPECT_TRUE(store.setElementNumber("a", 5, 42));
  EXPECT_EQ(store.find("a[5]")->number, 42);
  EXPECT_FALSE(store.setElementText("t$", -2, "minus two"));
  EXPECT_EQ(store.records().back().name, "t$[-2]");
  EXPECT_EQ(store.find("t$[-2]")->number, kNoNumber);
  EXPECT_EQ(store.getText("t$[-2]"), "minus two");
  EXPECT_FALSE(store.setElementNumber("a", 2, 7));
  EXPECT_EQ(store.getNumber("a[2]"), 7);

  // A copy keeps every record findable both ways.
  const VariableStore copy = store;
  EXPECT_EQ(copy.find("a[1000000]")->number, 14.5);
  EXPECT_EQ(copy.elementSlot(*copy.array("a"), 2), store.size() - 1);
}

TEST(VariableStore, IgnoringCaseFindsTheFirstElementOfAnySpelling) {
  VariableStore store;
  store.setNumber("x", 1);
  store.setNumber("Cbk_List[2]", 2);
  store.setNumber("CBK_LIST[2]", 3);
  store.setNumber("CBK_List", 4);
  EXPECT_EQ(store.findIgnoringCase("cbk_list[2]")->number, 2);
  EXPECT_EQ(store.findIgnoringCase("CBK_LIST")->number, 4);
  EXPECT_EQ(store.findIgnoringCase("cbk_list[3]"), nullptr);
}

// Arrays of other spellings are searched together: the earliest element wins, not the
// element of the earliest array.
TEST(VariableStore, IgnoringCaseTakesTheEarliestElementAcrossArrays) {
  VariableStore store;
  store.setNumber("Pos[1]", 1);
  store.setNumber("POS[7]", 2);
  store.setNumber("pos[7]", 3);
  store.setNumber("Pos[7]", 4);
  EXPECT_EQ(store.findIgnoringCase("pos[7]")->number, 2);
  EXPECT_EQ(store.findIgnoringCase("POS[1]")->number, 1);
  EXPECT_EQ(store.findIgnoringCase("pos[-7]"), nullptr);
}

// Many records, elements among plain ones: every read gives them back in creation
// order with their values, and a copy keeps its own values after the original is gone.
TEST(VariableStore, ManyRecordsKeepOrderAndValuesThroughCopies) {
  // Multiples of 7 give plain names (v0, v7), other i not divisible by 3 give a[i], the rest
  // t$[-i]; odd i get a text and even i a number, so odd records carry the no-number marker.
  constexpr int kCount = 3000;
  std::vector<std::string> names;
  std::optional<VariableStore> copy;
  {
    VariableStore store;
    for (int i = 0; i < kCount; ++i) {
      std::string name = i % 7 == 0 ? "v" + std::to_string(i) : i % 3 ? "a[" + std::to_string(i) + "]"
                                                                        : "t$[-" + std::to_string(i) + "]";
      if (i % 2) {
        store.setText(name, "text " + std::to_string(i));
      } else {
        store.setNumber(name, i);
      }
      names.push_back(std::move(name));
    }
    copy = store;
    store.setText("a[1]", "changed in the original only");
    store.setNumber("a[2]", -1);
  }
  // Index 3000 adds a[3000] after the copied records; the loop stops at slot 3000, so only copied
  // records are compared with the values stored before the original changed.
  copy->setElementNumber("a", kCount, 1);  // the copy grows on its own
  ASSERT_EQ(copy->size(), size_t(kCount) + 1);
  size_t slot = 0;
  for (const Variable& v : copy->records()) {
    if (slot == size_t(kCount)) break;
    const int i = int(slot);
    EXPECT_EQ(v.name, names[slot]);
    EXPECT_EQ(v.name.str(), names[slot]);
    EXPECT_EQ(&copy->records()[slot], &v);
    EXPECT_EQ(copy->find(names[slot]), &v) << names[slot];
    EXPECT_EQ(v.number, i % 2 ? kNoNumber : i);
    EXPECT_EQ(v.text, i % 2 ? "text " + std::to_string(i) : "") << names[slot];
    ++slot;
  }
  EXPECT_EQ(copy->records().back().name, "a[3000]");
}

// A text variable's text replaces the argument only when the trimmed argument names an existing
// text record, index normalised; every other argument comes back exactly as written, blanks
// included.
TEST(VariableStore, ResolvesTextArguments) {
  VariableStore store;
  store.setText("name$", "Logo");
  store.setText("item$[1]", "first");
  store.setNumber("one", 1);
  store.setNumber("count", 4);
  const std::pair<const char*, const char*> cases[] = {
      {"name$", "Logo"},
      {"  name$ ", "Logo"},
      {"item$[one]", "first"},
      {"other$", "other$"},   // no such variable: as written
      {" other$ ", " other$ "},
      {"count", "count"},     // numbers are never substituted
      {"$name", "$name"},     // '$' must follow the first character
      {"Logo", "Logo"},
      {"", ""},
  };
  for (const auto& [argument, resolved] : cases) EXPECT_EQ(store.resolveTextArgument(argument), resolved) << argument;
}

// A name that is not a record is read as number text, so 2.5abc gives 2.5 and abc 0; t$ yields its
// marker, never its text read as 12.
TEST(VariableStore, ResolvesNumberArguments) {
  VariableStore store;
  store.setNumber("count", 4);
  store.setNumber("v[2]", 9);
  store.setText("t$", "12");
  EXPECT_EQ(store.resolveNumberArgument("count"), 4);
  EXPECT_EQ(store.resolveNumberArgument("v[2]"), 9);
  EXPECT_EQ(store.resolveNumberArgument("2.5abc"), 2.5);
  EXPECT_EQ(store.resolveNumberArgument("abc"), 0);
  EXPECT_EQ(store.resolveNumberArgument("t$"), kNoNumber);  // names a record: its number
}

// Non-whole values and large whole ones use twelve significant digits: 1/3 gives 0.333333333333,
// 0.1 + 0.2 rounds to 0.3, and 123456789012345 switches to exponent form.
TEST(NumberText, FormatsIntegralValuesAsIntegersAndOthersWithTwelveDigits) {
  const std::pair<double, const char*> cases[] = {
      {3, "3"},
      {-7, "-7"},
      {-0.0, "0"},
      {2.5, "2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333"},
      {2147483647, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648"},   // beyond 32 bits: the general form
      {1e10, "10000000000"},
      {123456789012345.0, "1.23456789012e+14"},
      {1e21, "1e+21"},
      {kNoNumber, "1e-99"},
      {1e301, "1e+301"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
}

// Blanks are skipped and the longest leading decimal number is read, else 0; hex, inf and nan are
// refused, and the flag lets d or D mark the exponent, so 5d2 is 500. Overflow gives infinity,
// underflow 0.
TEST(NumberText, ReadsNumbersLikeTheCLibrary) {
  const std::pair<const char*, double> cases[] = {
      {"12", 12},     {"  12abc", 12}, {"+3", 3},        {"-1.5e2x", -150}, {"1e", 1},
      {".5", 0.5},    {"5.", 5},       {"e5", 0},        {"", 0},           {"-", 0},
      {"0x10", 0},    {"inf", 0},      {"nan", 0},       {"1e-2", 0.01},    {"2E+3", 2000},
      {"5d2", 5},     {"1 2", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToDouble(text), value) << text;
  EXPECT_EQ(TextToDouble("5d2", true), 500);
  EXPECT_EQ(TextToDouble("5D-1", true), 0.5);
  EXPECT_TRUE(std::isinf(TextToDouble("1e400")));
  EXPECT_EQ(TextToDouble("1e-400"), 0);
}

// Fractions are truncated (2.7 to 2) and out-of-range values clamp to the int64 limits instead of
// wrapping.
TEST(NumberText, ReadsIntegersSaturating) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const std::pair<const char*, int64_t> cases[] = {
      {"42", 42},
      {" -42x", -42},
      {"2.7", 2},
      {"abc", 0},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-99999999999999999999", kMin},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToInteger(text), value) << text;
}

// The profile store as an initialisation file would hold it.
class MemoryProfile : public ProfileStore {
 public:
  // Values are keyed by section and key; absent keys return the caller's default.
  std::map<std::pair<std::string, std::string>, std::string> strings;
  std::map<std::pair<std::string, std::string>, int32_t> integers;

  int32_t getInt(std::string_view section, std::string_view key, int32_t defaultValue) override {
    const auto it = integers.find({std::string(section), std::string(key)});
    return it == integers.end() ? defaultValue : it->second;
  }
  std::string getString(std::string_view section, std::string_view key, std::string_view defaultValue) override {
    const auto it = strings.find({std::string(section), std::string(key)});
    return it == strings.end() ? std::string(defaultValue) : it->second;
  }
  bool setInt(std::string_view section, std::string_view key, int32_t value) override {
    integers[{std::string(section), std::string(key)}] = value;
    return true;
  }
  bool setString(std::string_view section, std::string_view key, std::string_view value) override {
    strings[{std::string(section), std::string(key)}] = value;
    return true;
  }
};

TEST(VariableProfile, SavesTextVariablesAsStringsAndAnythingElseAsIntegers) {
  ExpressionEvaluator ev(1);
  MemoryProfile profile;
  ev.variables().setText("s$", "hello");
  ev.variables().setText("key$", "greeting");
  ev.variables().setNumber("n", 41.9);

  // The key is read from key$, giving "greeting", and s$ being text is saved as a string.
  EXPECT_TRUE(SaveVariable(ev, profile, "KSX", "key$", "s$"));
  EXPECT_EQ((profile.strings[{"KSX", "greeting"}]), "hello");

  // An empty key becomes Default, and n + 1 = 42.9 is stored as the integer 42.
  EXPECT_TRUE(SaveVariable(ev, profile, "KSX", "", "n + 1"));
  EXPECT_EQ((profile.integers[{"KSX", "Default"}]), 42);

  // An unset text variable is evaluated as a number: 0.
  EXPECT_TRUE(SaveVariable(ev, profile, "KSX", "k", "unset$"));
  EXPECT_EQ((profile.integers[{"KSX", "k"}]), 0);
  EXPECT_FALSE(profile.strings.contains({"KSX", "k"}));
}

TEST(VariableProfile, LoadsIntoNumbersOrNormalisedTextVariables) {
  ExpressionEvaluator ev(1);
  MemoryProfile profile;
  profile.integers[{"Demo", "Default"}] = 7;
  profile.strings[{"Demo", "word"}] = "value";
  ev.variables().setNumber("i", 2);

  // A name without $ loads an integer, a text name a string under its normalised name (w[i]$ with
  // i = 2 becomes w$[2]); missing keys give "" or 0.
  LoadVariable(ev, profile, "Demo", "", "count");
  EXPECT_EQ(ev.variables().getNumber("count"), 7);
  LoadVariable(ev, profile, "Demo", "word", "w[i]$");
  EXPECT_EQ(ev.variables().getText("w$[2]"), "value");
  LoadVariable(ev, profile, "Demo", "missing", "m$");
  EXPECT_EQ(ev.variables().getText("m$"), "");
  LoadVariable(ev, profile, "Demo", "missing", "m");
  EXPECT_EQ(ev.variables().getNumber("m"), 0);

  EXPECT_EQ(ProfileSectionName(""), "KSX");
  EXPECT_EQ(ProfileSectionName("MyApp"), "MyApp");
}

}  // namespace
}  // namespace ksx
