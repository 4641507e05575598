// Scripts written as source text in the JSON form: compiled by the script compiler,
// dumped as statement lists, and refused with the compiler's message when they fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/project/project_json.h"
#include "cli/project/project_tools.h"
#include "script/compiler.h"

namespace ksx {
namespace {

// Compiles the text the way the player does. A failed compile is reported under the source text,
// but the script is still returned so that the caller's comparison shows what differs.
Script Compiled(std::string_view text) {
  Script script;
  EXPECT_TRUE(compile(script, text, false)) << text;
  return script;
}

// The enter script is one string with a CRLF break and an indented line. The exit script is a list
// of lines. The button's first slot is a ready statement list and its second is a source object.
// The test shows every form ends up as compiled statements.
TEST(ProjectScriptSource, SourceTextCompilesLikeThePlayerCompilesIt) {
  const std::string project = R"j({"pages": [{
      "enterScript": "Hide(\"Button1\")\r\nIf (count > 2) Then\n  NextPage()\nEnd",
      "exitScript": {"source": ["** leaving", "count = count + 1", "Message(\"Café\",\"He said \"hi\"\")"]},
      "objects": [{"kind": "TextBTN", "scripts": [[{"kind": "Show", "objectArg": "x"}], {"source": "Return()", "trailer": 5}]}]
    }]})j";
  ProjectResult r = DocumentFromJsonText(project);
  ASSERT_TRUE(r) << r.error;
  const Page& page = *r.document->pages.pages.at(0);
  // The CRLF break and the two leading spaces give the same script as plain LF lines without
  // indentation.
  EXPECT_EQ(page.enterScript, Compiled("Hide(\"Button1\")\nIf (count > 2) Then\nNextPage()\nEnd"));
  ASSERT_EQ(page.enterScript.statements.size(), 4u);
  // The If statement keeps its condition without the surrounding brackets.
  EXPECT_EQ(page.enterScript.statements[1].text, "count > 2");

  ASSERT_EQ(page.exitScript.statements.size(), 3u);
  // A line starting with "**" compiles to a comment statement rather than being dropped, so it
  // still counts as one of the three.
  EXPECT_EQ(page.exitScript.statements[0].kind, kCommentLine);
  EXPECT_EQ(page.exitScript.statements[1].kind, kAssignmentStatement);
  // The UTF-8 "é" from the JSON text arrives as the single byte 0xE9, so source text is converted
  // to the single-byte code page before it is stored.
  EXPECT_EQ(page.exitScript.statements[2].objectArg, "Caf\xE9");
  // A doubled quote inside a quoted argument stands for one literal quote.
  EXPECT_EQ(page.exitScript.statements[2].text, "He said \"hi\"");

  const PageObject& button = *page.objects.at(0);
  // A slot given as a JSON statement list is taken as stored, with no compile step.
  EXPECT_EQ(button.scripts[0].statements.at(0).objectArg, "x");
  ASSERT_EQ(button.scripts[1].statements.size(), 1u);
  EXPECT_EQ(button.scripts[1].statements[0].kind, 31);
  // A "trailer" given next to "source" is kept on the compiled script.
  EXPECT_EQ(button.scripts[1].trailer, 5);
}

// Builds the bytes straight from source, then reads the same project, dumps it and builds again
// from the dump. Equal bytes show that the dumped statement list loses nothing the compiler
// produced.
TEST(ProjectScriptSource, DumpShowsStatementsThatBuildTheSameBytes) {
  const std::string project = R"j({"pages": [{"enterScript": "For i=1 To 3\nx = x + i\nNext i\nHide(\"a\")"}]})j";
  BuiltDocument fromSource = BuildDocumentText(project);
  ASSERT_TRUE(fromSource) << fromSource.error;
  ProjectResult r = DocumentFromJsonText(project);
  ASSERT_TRUE(r) << r.error;
  DumpResult dump = DocumentToJson(*r.document);
  // After the dump, the enter script is no longer source text but an array of statement objects.
  const Json& statements = dump.json["pages"][0]["enterScript"];
  ASSERT_TRUE(statements.is_array()) << statements.dump();
  ASSERT_EQ(statements.size(), 4u);
  // The For line dumps its kind as the number 102 and splits into "text" (the start) and "limit"
  // (the end). Hide, below, dumps its kind by name along with its argument count.
  EXPECT_EQ(statements[0]["kind"], 102);
  EXPECT_EQ(statements[0]["text"], "i=1");
  EXPECT_EQ(statements[0]["limit"], "3");
  EXPECT_EQ(statements[3]["kind"], "Hide");
  EXPECT_EQ(statements[3]["argCount"], 1);
  BuiltDocument fromDump = BuildDocument(dump.json);
  ASSERT_TRUE(fromDump) << fromDump.error;
  EXPECT_EQ(fromDump.bytes, fromSource.bytes);
}

TEST(ProjectScriptSource, ScriptsThatDoNotCompileAreBuildErrors) {
  struct Case {
    std::string page;
    std::string error;
  };
  // Compile errors that belong to one line carry "line N:" and the offending text. Unbalanced
  // If/End or For/Next errors name no line. Extra messages are summed up as "(and N more
  // messages)". The path in each message points at the JSON field at fault, down to the index of a
  // bad list entry.
  const Case cases[] = {
      {R"j({"enterScript": "Hide(\"a\")\n\nFrobnicate(\"x\")"})j",
       "pages[0].enterScript: script does not compile: line 3: Unknown function frobnicate: Frobnicate(\"x\")"},
      {R"j({"exitScript": {"source": "If (1) Then"}})j",
       "pages[0].exitScript.source: script does not compile: Expected 'End': You have more 'If' than 'End' commands."},
      {R"j({"exitScript": {"source": ["Next i", "Next i"]}})j",
       "pages[0].exitScript.source: script does not compile: Expected 'For': You have more 'Next' than 'For' commands."},
      {R"j({"enterScript": "If a Then\nHide(x)"})j",
       "pages[0].enterScript: script does not compile: line 1: If command - missing left bracket.: "
       "Format is (example): If (i=1) Then (and 1 more messages)"},
      {R"j({"objects": [{"scripts": ["Frob()"]}]})j",
       "pages[0].objects[0].scripts[0]: script does not compile: line 1: Unknown function frob: Frob()"},
      {R"j({"enterScript": {"source": "Hide(\"a\")", "statements": []}})j",
       "pages[0].enterScript: give either \"source\" or \"statements\", not both"},
      {R"j({"enterScript": {"source": ["Hide(\"a\")", 3]}})j", "pages[0].enterScript.source[1]: expected a text, got 3"},
      {R"j({"enterScript": {"source": 3}})j", "pages[0].enterScript.source: expected a text, got 3"},
  };
  for (const Case& c : cases) {
    // Each case is one page object, wrapped here into a whole project.
    ProjectResult r = DocumentFromJsonText(R"({"pages": [)" + c.page + "]}");
    EXPECT_FALSE(r) << c.page;
    EXPECT_EQ(r.error, c.error);
  }
}

}  // namespace
}  // namespace ksx
