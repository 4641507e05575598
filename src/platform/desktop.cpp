/*
 * Gets the DesktopModule table from ModuleTable under the name "desktop".
 */
#include "platform/desktop.h"

#include "base/module_loader.h"

namespace ksx {

const DesktopModule* LoadDesktopModule(std::string* error) { return ModuleTable<DesktopModule>("desktop", error); }

}  // namespace ksx
