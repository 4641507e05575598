// Any text as a statement and as a condition, with an owner whose files live in a
// throw-away folder, then each store name read back: nothing may crash, hang or grow
// without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/path_resolver.h"
#include "script/expression_evaluator.h"

namespace {

class FuzzHost : public ksx::EvaluatorHost {
 public:
  FuzzHost() {
    char pattern[] = "/tmp/ksx_expr_fuzz_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder) folder_ = folder;
    drives_.mapDrive('C', folder ? folder : "/nonexistent");
  }
  ~FuzzHost() override {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::optional<std::string> resolveFile(std::string_view documentPath) override {
    // Only plain names inside the folder: fuzzed paths must not reach other files.
    if (documentPath.find("..") != std::string_view::npos || documentPath.find('/') != std::string_view::npos)
      return std::nullopt;
    return drives_.resolve("C:\\" + std::string(documentPath.substr(documentPath.find_last_of("\\:") + 1)));
  }
  std::optional<std::string> songListItem(int64_t index) override {
    if (index < 1 || index > 3) return std::nullopt;
    return "item" + std::to_string(index);
  }

 private:
  std::string folder_;
  ksx::PathResolver drives_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzHost host;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ksx::ExpressionEvaluator ev(1);
  ev.setOwner(size % 2 ? &host : nullptr);
  ev.variables().setText("s$", "a,b,c,");
  ev.variables().setNumber("n", 2);
  ev.evaluateStatement(text);
  ev.evaluateCondition(text);
  for (const ksx::Variable& v : ev.variables().records()) {
    ev.variables().resolveTextArgument(v.name.str());
    ev.variables().resolveNumberArgument(v.name.str());
  }
  ksx::CheckExpression(text, ksx::EvaluationMode::Statement);
  return 0;
}
