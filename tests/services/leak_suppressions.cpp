// Libraries behind the print and net modules keep what their start-up allocates until
// the process ends; the modules stay mapped so that those allocations can be told apart
// from ours.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "base/module_loader.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcups.so\nleak:libgnutls.so\nleak:libp11-kit.so\nleak:libavahi\nleak:libfontconfig.so\n"
         "leak:libdbus-1.so\nleak:libgssapi_krb5.so\nleak:libkrb5.so\n";
}

namespace {

class ResidentModules : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"libksx_print.so", "libksx_net.so"}) {
      const std::string path = ksx::ModuleFolderBesideProgram() + "/" + name;
      dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    }
  }
};

const auto* const kResident = ::testing::AddGlobalTestEnvironment(new ResidentModules);

}  // namespace
