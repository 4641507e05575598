/*
 * Gives each cabinet error code its display name, for diagnostics.
 */
#include "services/cabinet_errors.h"

#include <array>

namespace ksx {

std::string_view CabinetErrorName(int32_t code) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "No error",
      "Cabinet not found",
      "Not a cabinet",
      "Unknown cabinet version",
      "Corrupt cabinet",
      "Memory allocation failed",
      "Unknown compression type",
      "Failure decompressing data",
      "Failure writing to target file",
      "Cabinets in set have different RESERVE sizes",
      "Cabinet returned on fdintNEXT_CABINET is incorrect",
      "User aborted",
  };
  // Negative codes and codes from 12 up become "Unknown error"; code 11 gives "User aborted".
  return code >= 0 && size_t(code) < kNames.size() ? kNames[size_t(code)] : "Unknown error";
}

}  // namespace ksx
