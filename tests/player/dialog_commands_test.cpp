// The commands that ask the user, answered as headless runs answer them: each dialog
// answered and cancelled, odd paths, the values shown in objects named like the
// variables, and FileString on the last file chosen.
#include <gtest/gtest.h>

#include <string>

#include "app/script_bridge.h"
#include "player/player_fixture.h"

namespace ksx {
namespace {

using test::PlayerTest;

class DialogCommandsTest : public PlayerTest {
 protected:
  // The two Text objects are named like variables the dialogs set, so their captions show the same
  // values.
  void Open() {
    Package(R"({"settings": {"pageWidth": 80, "pageHeight": 60}, "pages": [{"name": "A", "objects": [
        {"kind": "Rectangle", "name": "Box", "rect": [2, 2, 12, 12]},
        {"kind": "Text", "name": "CBK_OpenFile", "rect": [20, 2, 40, 12]},
        {"kind": "Text", "name": "CBK_SelColor", "rect": [20, 20, 40, 30]}]}]})");
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
  }
  void Run(const std::string& text) { window_->context().scripts.runScriptText(text, true); }
  // Queues what the next dialog of that kind answers. A dialog with nothing queued acts as
  // cancelled, as the later runs here show.
  void Answer(AnswerKind kind, const std::string& value) { dialogs_->queueAnswer(kind, value); }
};

TEST_F(DialogCommandsTest, OpenFileSplitsTheChosenPath) {
  Open();
  Run(R"(FileString("data","before"))");
  EXPECT_EQ(Number("before"), -1);  // nothing chosen yet

  Answer(AnswerKind::File, R"(C:\Data\a.txt)");
  Run("OpenFile(\"Text files|*.txt||\",\"\")\r\nFileString(\"DATA\",\"in\")\r\nFileString(\"b.txt\",\"out\")");
  EXPECT_EQ(Text("OpenFile$"), R"(C:\Data\a.txt)");
  EXPECT_EQ(Text("CBK_OpenFile"), "a.txt");
  // The path splits into the bare name in CBK_OpenFile and the folder, with its trailing
  // backslash, in CBK_OpenDir.
  EXPECT_EQ(Text("CBK_OpenDir"), R"(C:\Data\)");
  EXPECT_EQ(Find("CBK_OpenFile")->caption, "a.txt");
  EXPECT_EQ(window_->context().app.lastFileName, R"(C:\Data\a.txt)");
  // FileString gives 1 when its text occurs in the last chosen path whatever the case ("DATA" in
  // C:\Data\a.txt), and 0 otherwise.
  EXPECT_EQ(Number("in"), 1);
  EXPECT_EQ(Number("out"), 0);

  Run(R"(OpenFile("Text files|*.txt||",""))");  // cancelled: every result empties
  EXPECT_EQ(Text("OpenFile$"), "");
  EXPECT_EQ(Text("CBK_OpenFile"), "");
  EXPECT_EQ(Text("CBK_OpenDir"), "");
}

TEST_F(DialogCommandsTest, PathsOfThisMachineComeBackThroughTheDriveMap) {
  struct Case {
    const char* command;
    std::string answer;
    const char* variable;
    std::string expected;
  };
  // At 300 characters, this shows that a long name comes back whole.
  const std::string longName(300, 'n');
  // Unix paths come back with a C: drive and backslashes. SaveFile adds the default name's
  // extension, or a pattern's, to an answer without one, and keeps an extension the answer already
  // has.
  const Case cases[] = {
      {R"(OpenFile("All|*.*||",""))", "/tmp/a b/it's \"q\".txt", "OpenFile$", R"(C:\tmp\a b\it's "q".txt)"},
      {R"(OpenFile("All|*.*||",""))", "/tmp/caf\xC3\xA9.txt", "OpenFile$", "C:\\tmp\\caf\xE9.txt"},  // Windows-1252
      {R"(OpenFile("All|*.*||",""))", "/tmp/" + longName, "CBK_OpenFile", longName},
      {R"(SaveFile("Text|*.txt||","notes.txt"))", R"(C:\Data\b)", "OpenFile$", R"(C:\Data\b.txt)"},
      {R"(SaveFile("Text|*.txt||","*.txt"))", R"(C:\Data\b)", "OpenFile$", R"(C:\Data\b.txt)"},  // a pattern's too
      {R"(SaveFile("Text|*.txt||","notes.txt"))", R"(C:\Data\b.log)", "OpenFile$", R"(C:\Data\b.log)"},
      {R"(BrowseForFolder("Where?",""))", "/no/longer/there", "CBK_OpenDir", R"(C:\no\longer\there)"},
      {R"(BrowseForFolder("Where?","<SrcDir>"))", "", "CBK_OpenDir", ""},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Only BrowseForFolder starts with B, and it takes a folder answer.
    Answer(c.command[0] == 'B' ? AnswerKind::Folder : AnswerKind::File, c.answer);
    Run(c.command);
    EXPECT_EQ(Text(c.variable), c.expected) << c.command << " " << c.answer;
  }
}

TEST_F(DialogCommandsTest, ColorPickerFeedsTheColourCommands) {
  Open();
  Answer(AnswerKind::Color, "10,20,30");
  // BGCOLOR resolves the variable's "r,g,b" text into the box's colour.
  Run("ColorPicker()\r\nSetObjectParam(\"Box\",\"BGCOLOR=CBK_SelColor\")");
  EXPECT_EQ(Text("CBK_SelColor"), "10,20,30");
  EXPECT_EQ(Find("CBK_SelColor")->caption, "10,20,30");
  EXPECT_EQ(Find("Box")->colourA, Rgb(10, 20, 30));
  // A part above 255, only two parts, or parts that are not numbers empty CBK_SelColor rather than
  // keeping the earlier colour.
  for (const char* answer : {"300,0,0", "1,2", "a,b,c"}) {
    Answer(AnswerKind::Color, answer);
    Run("ColorPicker()");
    EXPECT_EQ(Text("CBK_SelColor"), "") << answer;
  }
}

TEST_F(DialogCommandsTest, FontPickerKeepsTheDescriptionInCbkFont) {
  Open();
  // Style words come back upper-cased, with the fields kept in order.
  Answer(AnswerKind::Font, "Courier New|bold|12|0|underline|");
  Run("FontPicker()");
  EXPECT_EQ(Text("CBK_Font"), "Courier New|BOLD|12|0|UNDERLINE|");
  Answer(AnswerKind::Font, "|italic|||strikeunder|");  // empty fields keep what was chosen before
  Run("FontPicker()");
  EXPECT_EQ(Text("CBK_Font"), "Courier New|ITALIC|12|0|STRIKEUNDER|");
  Run("FontPicker()");  // cancelled: unchanged
  EXPECT_EQ(Text("CBK_Font"), "Courier New|ITALIC|12|0|STRIKEUNDER|");
}

}  // namespace
}  // namespace ksx
