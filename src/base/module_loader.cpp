/*
 * Finds a module's shared library in at most two folders derived from the running program's own
 * path, opens it with dlopen, resolves its exported entry function and calls it once, returning a
 * move-only LoadedModule that owns the handle. The name is checked against a strict character set
 * before any path is built, so it cannot carry '/' or '.'. When every folder fails, the error
 * holds the reason from the last folder that was tried.
 */
#include "base/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

namespace ksx {
namespace fs = std::filesystem;

#ifndef KSX_MODULE_INSTALL_DIR
#define KSX_MODULE_INSTALL_DIR ""
#endif

// Moving leaves the source with a null handle and entry, so its destructor closes nothing.
LoadedModule::LoadedModule(LoadedModule&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      entry_(std::exchange(other.entry_, nullptr)),
      path_(std::move(other.path_)) {}

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept {
  if (this != &other) {
    // The library this object held is closed before it takes the other's, so that library is not
    // leaked.
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    entry_ = std::exchange(other.entry_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

LoadedModule::~LoadedModule() {
  if (handle_) dlclose(handle_);
}

namespace {

fs::path ProgramFolder() {
  std::array<char, 4096> buf{};
  // readlink writes no terminator, so the copy below uses its returned length n.
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return fs::path(std::string(buf.data(), size_t(n))).parent_path();
}

}  // namespace

std::string ModuleFolderBesideProgram() {
  const fs::path folder = ProgramFolder();
  return folder.empty() ? std::string() : (folder / "modules").string();
}

std::string InstalledModuleFolder() {
  const fs::path folder = ProgramFolder();
  // This is empty when built without KSX_MODULE_INSTALL_DIR; the function then returns empty and
  // the search skips that folder.
  const std::string_view fromPrograms = KSX_MODULE_INSTALL_DIR;
  if (folder.empty() || fromPrograms.empty()) return {};
  return (folder / fromPrograms).lexically_normal().string();
}

std::optional<LoadedModule> LoadModule(std::string_view name, std::string* error) {
  const bool plainName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plainName) {
    if (error) *error = std::string(name) + ": not found (a module name is lower-case letters, digits and _)";
    return std::nullopt;
  }
  const std::string file = "libksx_" + std::string(name) + ".so";
  const std::string symbol = "ksx_module_" + std::string(name);
  std::string reason = file + ": not found in the module folders";
  for (const std::string& folder : {ModuleFolderBesideProgram(), InstalledModuleFolder()}) {
    if (folder.empty()) continue;
    const fs::path path = fs::path(folder) / file;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    // Kept mapped past dlclose: libraries they load (fonts, codecs) keep caches until exit.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      const char* why = dlerror();
      reason = why ? why : path.string() + ": cannot be loaded";
      continue;
    }
    using EntryFunction = const void* (*)();
    auto function = reinterpret_cast<EntryFunction>(dlsym(handle, symbol.c_str()));
    if (!function) {
      dlclose(handle);
      reason = path.string() + ": has no " + symbol;
      continue;
    }
    LoadedModule module;
    module.handle_ = handle;
    // The entry function is called once, here; its result is kept as the module's table.
    module.entry_ = function();
    module.path_ = path.string();
    return module;
  }
  if (error) *error = reason;
  return std::nullopt;
}

}  // namespace ksx
