/*
 * Loads the net module's table through ModuleTable by its name.
 */
#include "services/net_transfer.h"

#include "base/module_loader.h"

namespace ksx {

const NetModule* LoadNetModule(std::string* error) { return ModuleTable<NetModule>("net", error); }

}  // namespace ksx
