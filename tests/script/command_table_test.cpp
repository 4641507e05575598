/*
 * Checks the shape of CommandTable and its two lookups. The first test walks every row once and
 * collects ids and names into sets, so any repeat fails. It bounds each id to 0–259 and keeps it
 * off 99–107 and 200, the statement kinds that classifyLine gives to assignments, If, End, For,
 * Next, Else, block comments and comment lines. Argument counts must stay within 0–2 and names
 * within 31 characters. The other tests look sample rows up both by name and by id, and show that
 * name lookup matches whole names in any letter case while both lookups return nullptr for
 * anything else.
 */
#include "script/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ksx {
namespace {

TEST(CommandTable, HasEveryRowOnceWithIdsOutsideStatementKinds) {
  ASSERT_EQ(CommandTable::rows().size(), 158u);
  std::set<int32_t> ids;
  std::set<std::string> names;
  for (const CommandRow& row : CommandTable::rows()) {
    EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id " << row.id;
    EXPECT_TRUE(names.insert(std::string(row.name)).second) << "duplicate name " << row.name;
    EXPECT_GE(row.id, 0);
    EXPECT_LE(row.id, 259);
    EXPECT_FALSE(row.id >= 99 && row.id <= 107) << row.name;
    EXPECT_NE(row.id, 200) << row.name;
    EXPECT_GE(row.argCount, 0);
    EXPECT_LE(row.argCount, 2);
    EXPECT_LE(row.name.size(), 31u);
  }
}

TEST(CommandTable, RowsKeepTheirDocumentIds) {
  struct Case {
    const char* name;
    int32_t argCount;
    int32_t id;
  };
  const Case cases[] = {
      {"Hide", 1, 0},          {"NextPage", 0, 9},         {"Exit", 0, 12},
      {"Maximize", 0, 259},    {"Restore", 0, 241},        {"Message", 2, 30},
      {"RunKSD", 2, 5},        {"VideoPlay", 1, 3},        {"VideoStop", 1, 4},
      {"SongListRND", 0, 69},  {"FlashGetFrame", 2, 98},   {"AudioVisualizationType", 2, 201},
      {"ListBoxAddItem", 2, 203}, {"CreateTextButton", 2, 256}, {"CreateLineAB", 2, 257},
  };
  for (const Case& c : cases) {
    const CommandRow* byName = CommandTable::FindByName(c.name);
    ASSERT_NE(byName, nullptr) << c.name;
    EXPECT_EQ(byName->id, c.id) << c.name;
    EXPECT_EQ(byName->argCount, c.argCount) << c.name;
    const CommandRow* byId = CommandTable::FindById(c.id);
    ASSERT_NE(byId, nullptr) << c.id;
    EXPECT_EQ(byId->name, c.name);
  }
  EXPECT_EQ(CommandTable::rows().front().name, "Hide");
  EXPECT_EQ(CommandTable::rows().back().name, "CreateTextButton");
}

TEST(CommandTable, NameLookupIgnoresCaseAndRefusesOthers) {
  for (const char* name : {"nextpage", "NEXTPAGE", "NextPage", "nExTpAgE"}) {
    const CommandRow* row = CommandTable::FindByName(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->id, 9);
  }
  // A trailing space or a partial name finds nothing, so names are neither trimmed nor matched by
  // prefix.
  for (const char* name : {"", "Next", "NextPage ", "frobnicate", "else if "})
    EXPECT_EQ(CommandTable::FindByName(name), nullptr) << '"' << name << '"';
  // Ids that fall in the statement-kind gaps, or lie outside 0–259, have no row.
  for (int32_t id : {-1, 99, 100, 107, 200, 260, 6 * 1000})
    EXPECT_EQ(CommandTable::FindById(id), nullptr) << id;
}

}  // namespace
}  // namespace ksx
