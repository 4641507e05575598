// A desktop start with --choose asks for a document only when it must.
#include "cli/player/choose_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/package_trailer.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// The user's part: answers the open dialog as told and counts the questions.
class ScriptedChooser final : public Dialogs {
 public:
  // answer_ is returned on every question; std::nullopt acts as a cancelled dialog.
  explicit ScriptedChooser(std::optional<std::string> answer) : answer_(std::move(answer)) {}
  MessageResult message(const MessageBoxRequest&) override { return MessageResult::Ok; }
  std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) override {
    ++asked;
    // Only the first filter's patterns are kept; at throws when the request has no filter.
    patterns = request.filters.at(0).patterns;
    return answer_;
  }
  int asked = 0;
  std::vector<std::string> patterns;

 private:
  std::optional<std::string> answer_;
};

TEST(ChooseDocument, AsksOnlyAPlayerWithoutAProjectStartedToChooseWithoutADocument) {
  const fs::path dir = fs::temp_directory_path() / ("ksx-choose-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path bare = dir / "bare", packed = dir / "packed";
  // The bare player is a few bytes with no package in it, while packed carries a built project, so
  // only bare lacks a project of its own.
  std::ofstream(bare, std::ios::binary) << "#!program";
  const std::vector<uint8_t> document = {9, 'K', 'e', 's', 't', 'r', 'e', 'l', 'i', 'x', '3', '0'};
  const PackageBuild package = BuildPackage(std::vector<uint8_t>{'p'}, document, false,
                                            "{5E7A2C1D-3B4F-4A6E-9C8D-2F1E0B7A6C5D}");
  ASSERT_TRUE(package.error.empty()) << package.error;
  std::ofstream(packed, std::ios::binary).write(reinterpret_cast<const char*>(package.bytes.data()),
                                                std::streamsize(package.bytes.size()));

  struct Case {
    bool choose;
    const char* named;
    fs::path player;
    std::optional<std::string> answer;
    bool goesOn;
    const char* document;  // what runs then
    int asked;
  };
  // Only a bare player started with choose and no document asks. A named document or a packed
  // player goes on without asking, and leaves a name unchanged or the document empty. Cancelling
  // ends the player. Without choose it goes on with no document, so the missing-package message
  // follows.
  const Case cases[] = {
      {true, "", bare, "/docs/title.ksd", true, "/docs/title.ksd", 1},
      {true, "", bare, std::nullopt, false, "", 1},        // cancelled: the player ends
      {true, "given.ksd", bare, "/docs/x.ksd", true, "given.ksd", 0},
      {true, "", packed, "/docs/x.ksd", true, "", 0},       // it runs its own project
      {false, "", bare, "/docs/x.ksd", true, "", 0},        // by hand: the missing-package message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player.filename().string() + " " + c.named);
    PlayerOptions options;
    options.choose = c.choose;
    options.document = c.named;
    ScriptedChooser chooser(c.answer);
    EXPECT_EQ(ChooseDocument(options, c.player.string(), chooser), c.goesOn);
    EXPECT_EQ(options.document, c.document);
    EXPECT_EQ(chooser.asked, c.asked);
    // Patterns are checked only when the dialog was shown, since patterns stays empty otherwise.
    if (c.asked) {
      EXPECT_EQ(chooser.patterns, (std::vector<std::string>{"*.ksd", "*.KSD"}));
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ksx
