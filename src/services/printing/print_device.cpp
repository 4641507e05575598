/*
 * Fetches the table exported by the module named "print" through ModuleTable, passing any load
 * error back.
 */
#include "services/printing/print_device.h"

#include "base/module_loader.h"

namespace ksx {

const PrintModule* LoadPrintModule(std::string* error) { return ModuleTable<PrintModule>("print", error); }

}  // namespace ksx
