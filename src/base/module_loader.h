#pragma once
// Heavy libraries (the desktop platform, media decoding, HTML layout, PDF output,
// speech) live in modules loaded the first time a run needs them, so a headless start
// maps only what it uses. A module is `libksx_NAME.so` in the player's module folder
// and exports one C function, `ksx_module_NAME`, returning its entry table.
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

class LoadedModule {
 public:
  LoadedModule() = default;
  LoadedModule(LoadedModule&& other) noexcept;
  LoadedModule& operator=(LoadedModule&& other) noexcept;
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule();

  // The module's entry (what `ksx_module_NAME` returns), or null when it has none.
  const void* entry() const { return entry_; }
  const std::string& path() const { return path_; }

 private:
  friend std::optional<LoadedModule> LoadModule(std::string_view name, std::string* error);
  void* handle_ = nullptr;
  const void* entry_ = nullptr;
  std::string path_;
};

// The folders searched, in order: "modules" beside the running program (a build
// tree), then the installed tree's module folder, found from the program's folder
// (bin/../lib/ksxplayer/modules) so that a tree unpacked anywhere finds its own. Only
// these: a module runs with the player's rights, so it never comes from the document's
// folder or a search path.
std::string ModuleFolderBesideProgram();
std::string InstalledModuleFolder();

// Loads `libksx_NAME.so` by absolute path from the module folders and looks up its
// entry. None (and `error` set, when given) when no folder holds it, it does not load,
// or it lacks the entry.
std::optional<LoadedModule> LoadModule(std::string_view name, std::string* error = nullptr);

// The module's entry table as its interface type: loads it once per process and keeps
// it loaded; null when it cannot load (the reason in `error` the first time).
template <class Table>
const Table* ModuleTable(std::string_view name, std::string* error = nullptr);

}  // namespace ksx

// Template body: one loaded copy per module name and table type, for the whole run.
#include <map>
#include <mutex>

namespace ksx {

template <class Table>
const Table* ModuleTable(std::string_view name, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<LoadedModule>, std::less<>> loaded;
  std::lock_guard lock(mutex);
  auto it = loaded.find(name);
  if (it == loaded.end()) it = loaded.emplace(std::string(name), LoadModule(name, error)).first;
  return it->second ? static_cast<const Table*>(it->second->entry()) : nullptr;
}

}  // namespace ksx
