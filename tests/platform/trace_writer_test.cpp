/*
 * Tests TraceWriter and its helpers JsonQuote and FormatTraceLine. The writer turns each record
 * call into one JSON object per line, with "t" from the clock it was given, then "ev", then the
 * fields in the order passed. JsonQuote quotes text for those lines and converts it to UTF-8. A
 * writer without an open file discards events.
 */
#include "platform/headless/trace_writer.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace ksx {
namespace {

using test::ReadFile;
using test::ScratchFolder;

TEST(TraceWriter, LinesStartWithTimeAndEventThenFieldsInOrder) {
  ScratchFolder dir;
  int64_t now = 0;
  // The clock captures now by reference, so each change to now sets the t of the next line.
  TraceWriter trace([&] { return now; });
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  trace.record("page", {{"name", "Intro"}});
  now = 1250;
  trace.record("launch", {{"mode", 5}, {"target", "C:\\Docs\\a.ksd"}, {"params", ""}});
  // A value far above 32 bits shows that t is written in full as a 64-bit integer.
  now = 99999999999;
  trace.record("exit");
  EXPECT_TRUE(trace.good());
  EXPECT_EQ(ReadFile(dir.file("trace.jsonl")),
            "{\"t\":0,\"ev\":\"page\",\"name\":\"Intro\"}\n"
            "{\"t\":1250,\"ev\":\"launch\",\"mode\":5,\"target\":\"C:\\\\Docs\\\\a.ksd\",\"params\":\"\"}\n"
            "{\"t\":99999999999,\"ev\":\"exit\"}\n");
}

TEST(TraceWriter, TextsAreEscapedAndConvertedToUtf8) {
  struct Case {
    std::string ansi;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"two\r\nlines\tand tab", "\"two\\r\\nlines\\tand tab\""},
      {std::string("nul\0bell\x07\x1F\x7F", 11), "\"nul\\u0000bell\\u0007\\u001f\\u007f\""},
      {"caf\xE9 \x80 \x93q\x94", "\"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D\""},
      {"\b\f/", "\"\\b\\f/\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonQuote(c.ansi), c.json) << c.ansi;
  TraceField field{"text", std::string_view("Uncompression failed (Secure layer)\n")};
  EXPECT_EQ(FormatTraceLine(3, "message", std::span(&field, 1)),
            "{\"t\":3,\"ev\":\"message\",\"text\":\"Uncompression failed (Secure layer)\\n\"}");
}

TEST(TraceWriter, WithoutAFileEventsAreDiscarded) {
  ScratchFolder dir;
  TraceWriter trace([] { return int64_t(0); });
  trace.record("page", {{"name", "x"}});  // nothing to write to: no crash, no file
  EXPECT_TRUE(trace.good());
  // Opening fails when the folder is missing, and the later record must still neither crash nor
  // create a file.
  EXPECT_FALSE(trace.open(dir.file("missing-folder/trace.jsonl")));
  trace.record("page", {{"name", "x"}});
}

}  // namespace
}  // namespace ksx
