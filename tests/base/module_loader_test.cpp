/*
 * Loads the helper module libksx_sample.so from beside the test program and calls the doubling
 * function in its entry table. It does so both through LoadModule and through the cached
 * ModuleTable lookup. It also checks that absent names, and names that reach outside that folder,
 * are refused.
 */
#include "base/module_loader.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

// Must keep the helper module's table layout, since the entry pointer is cast to it.
struct SampleTable {
  int (*twice)(int);
};

TEST(ModuleLoader, LoadsAModuleFromBesideTheProgramAndCallsItsEntry) {
  std::string error;
  std::optional<LoadedModule> module = LoadModule("sample", &error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->path(), ModuleFolderBesideProgram() + "/libksx_sample.so");
  const auto* table = static_cast<const SampleTable*>(module->entry());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->twice(21), 42);
}

TEST(ModuleLoader, TheTableIsLoadedOnceAndKept) {
  const SampleTable* first = ModuleTable<SampleTable>("sample");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ModuleTable<SampleTable>("sample"), first);
  EXPECT_EQ(first->twice(4), 8);
}

TEST(ModuleLoader, AMissingModuleOrANameThatLeavesTheFolderIsRefused) {
  for (const char* name : {"absent", "../modules/libksx_sample", "/tmp/x"}) {
    std::string error;
    EXPECT_FALSE(LoadModule(name, &error)) << name;
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_EQ(ModuleTable<SampleTable>(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace ksx
