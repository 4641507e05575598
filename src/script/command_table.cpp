/*
 * Looks up a row of kCommandRows by id, or by name ignoring letter case, in table order; returns
 * the first match or null.
 */
#include "script/command_table.h"

#include "base/ansi.h"

namespace ksx {

const CommandRow* CommandTable::FindById(int32_t id) {
  for (const CommandRow& row : kCommandRows)
    if (row.id == id) return &row;
  return nullptr;
}

const CommandRow* CommandTable::FindByName(std::string_view name) {
  for (const CommandRow& row : kCommandRows)
    if (AnsiEqualsIgnoreCase(row.name, name)) return &row;
  return nullptr;
}

}  // namespace ksx
