// Any text as a document path, macros expanded first: it resolves to none or to a path
// inside a drive; confined, to none or the same path, which lies inside the drives
// with every link followed. Every resolved path has a document form.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/path_macros.h"
#include "base/path_resolver.h"

namespace {

struct Drives {
  Drives() {
    char pattern[] = "/tmp/ksx_path_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    root = made ? made : "/nonexistent";
    std::filesystem::create_directories(root + "/c/Data/Sub");
    std::filesystem::create_directories(root + "/d");
    std::filesystem::create_directory_symlink(root, root + "/c/Data/out");
    for (ksx::PathResolver* r : {&open, &confined}) {
      r->mapDrive('C', root + "/c");
      r->mapDrive('D', root + "/d");
      r->setCurrentFolder(root + "/c/Data");
    }
    confined.confine({});
    realRoot = std::filesystem::canonical(root).string();
    macros.srcDir = "C:\\Data";
    macros.srcDrive = "C:";
    macros.embedded = "D:";
    macros.tempFolder = "C:\\Temp";
  }
  bool inside(const std::string& path, const std::string& folder) const {
    return path == folder || path.starts_with(folder + "/");
  }
  std::string root, realRoot;
  ksx::PathResolver open, confined;
  ksx::PathMacros macros;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Drives drives;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = ksx::ExpandPath(text, drives.macros, "C:\\last.txt");
  const auto path = drives.open.resolve(expanded);
  if (path && !drives.inside(*path, drives.root + "/c") && !drives.inside(*path, drives.root + "/d")) std::abort();
  // Confinement only refuses; what it lets through stays inside, links followed.
  const auto confined = drives.confined.resolve(expanded);
  if (confined && (!path || *confined != *path)) std::abort();
  if (confined) {
    std::error_code ec;
    const std::string real = std::filesystem::weakly_canonical(*confined, ec).string();
    if (!ec && !drives.inside(real, drives.realRoot + "/c") && !drives.inside(real, drives.realRoot + "/d"))
      std::abort();
  }
  if (path) {
    const auto back = ksx::ToDocumentPath(*path, drives.open);
    if (!back) std::abort();
  }
  return 0;
}
