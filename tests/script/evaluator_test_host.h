/*
 * Stands in as the evaluator's owner for tests. Document paths resolve through a PathResolver
 * whose drive C: is a given real folder, <SrcDir> expands to C:\demo, and window, object, memory,
 * processor and version queries give fixed answers. Object names, video parameters, messages and
 * unsupported reports collect in public vectors that tests inspect after a call.
 */
#pragma once
// An owner for evaluator tests: files go to a real folder standing for drive C:,
// path macros and machine facts are fixed, and object and video queries are recorded.
#include <filesystem>
#include <string>
#include <vector>

#include "base/path_resolver.h"
#include "script/evaluator_host.h"

namespace ksx {

class TestHost : public EvaluatorHost {
 public:
  explicit TestHost(std::string driveC = "/") { drives_.mapDrive('C', std::move(driveC)); }

  std::string expandPath(std::string_view text) override {
    std::string out(text);
    // Each pass replaces the first "<SrcDir>" (8 characters) and searches again from the start.
    // The replacement holds no '<', so the loop ends once every occurrence is expanded.
    for (size_t at; (at = out.find("<SrcDir>")) != std::string::npos;) out.replace(at, 8, "C:\\demo");
    return out;
  }
  std::optional<std::string> resolveFile(std::string_view documentPath) override {
    return drives_.resolve(documentPath);
  }
  void showMessage(std::string_view text) override { messages.emplace_back(text); }

  // Answers 100 plus the metric's enum value, so a test can tell which metric a function asked
  // for.
  double windowMetric(WindowMetric metric) override { return 100 + int(metric); }
  double objectMetric(ObjectMetric metric, std::string_view objectName) override {
    objectNames.emplace_back(objectName);
    return 200 + int(metric);
  }
  double videoParam(std::string_view objectName, std::string_view param) override {
    objectNames.emplace_back(objectName);
    videoParams.emplace_back(param);
    return param == "loop" ? 1 : 0;
  }
  std::optional<std::string> songListItem(int64_t index) override {
    // Indexes are 1-based: index 1 is the first song, and 0 or anything past the end gives
    // nullopt.
    if (index < 1 || index > int64_t(songList.size())) return std::nullopt;
    return songList[size_t(index - 1)];
  }
  std::string currentObject() override { return "Owner"; }
  void unsupported(std::string_view what) override { unsupportedSeen.emplace_back(what); }
  std::optional<SystemVersion> systemVersion() override { return version; }
  std::optional<MemoryStatus> physicalMemory() override {
    return MemoryStatus{uint64_t(4096) << 20, (uint64_t(1024) << 20) + 12345};
  }
  double processorMhz() override { return 2400; }
  std::string processorDescription() override { return "Test CPU"; }

  std::vector<std::string> messages;
  std::vector<std::string> objectNames;
  std::vector<std::string> videoParams;
  std::vector<std::string> songList;
  std::vector<std::string> unsupportedSeen;
  SystemVersion version{5, 1, 2600};

 private:
  PathResolver drives_;
};

}  // namespace ksx
