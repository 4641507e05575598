// `ksdtool fetch` and `ksdtool cab` as authors run them.
#include <gtest/gtest.h>

#include "cli/run_program.h"
#include "services/cab_writer.h"
#include "services/http_test_server.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;

const fs::path kTool = fs::path(KSX_BINARY_DIR) / "ksdtool";

TEST(KsdtoolFetch, DownloadsIntoTheFileAndFailsWithoutShowingThePassword) {
  const fs::path dir = test::ScratchFolder("services");
  test::HttpTestServer server([](const test::HttpRequest& r) {
    return r.path == "/ok" ? test::Reply(200, {}, "fetched") : test::Reply(403, {}, "no");
  });
  const test::ProgramRun ok = RunProgram(kTool, {"fetch", server.url("/ok"), "-o", "got.txt"}, dir);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(test::ReadTextFile(dir / "got.txt"), "fetched");

  const std::string secret = "http://me:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/denied";
  const test::ProgramRun denied = RunProgram(kTool, {"fetch", secret, "-o", "denied.txt"}, dir);
  EXPECT_EQ(denied.status, 1);
  EXPECT_NE(denied.err.find("answered 403"), std::string::npos) << denied.err;
  EXPECT_EQ(denied.err.find("hunter2"), std::string::npos) << denied.err;
  EXPECT_FALSE(fs::exists(dir / "denied.txt"));

  EXPECT_EQ(RunProgram(kTool, {"fetch", server.url("/ok")}, dir).status, 2);
}

TEST(KsdtoolCab, ListsExtractsAndRefusesAnUnsafeCabinet) {
  const fs::path dir = test::ScratchFolder("services");
  test::CabSpec spec;
  spec.files = {{"docs\\read me.txt", "text", 0x01 | 0x20, 2001, 2, 3, 4, 5, 6}, {"setup.inf", "[DefaultInstall]\r\n"}};
  test::WriteCab((dir / "good.cab").string(), spec);
  const test::ProgramRun list = RunProgram(kTool, {"cab", "list", "good.cab"}, dir);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "           4 2001-02-03 04:05:06 R--A docs\\read me.txt\n"
            "          18 2004-05-06 07:08:10 ---A setup.inf\n");

  const test::ProgramRun extract = RunProgram(kTool, {"cab", "extract", "good.cab", "out"}, dir);
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(test::ReadTextFile(dir / "out" / "docs" / "read me.txt"), "text");
  EXPECT_NE(extract.out.find("INF script out/setup.inf not run"), std::string::npos) << extract.out;

  spec.files = {{"..\\..\\escape.txt", "x"}};
  test::WriteCab((dir / "bad.cab").string(), spec);
  const test::ProgramRun bad = RunProgram(kTool, {"cab", "extract", "bad.cab", "out2"}, dir);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("FDICopy() failed: code 8 [Failure writing to target file]: refused"), std::string::npos)
      << bad.err;
  EXPECT_EQ(RunProgram(kTool, {"cab", "unpack", "good.cab"}, dir).status, 2);
}

}  // namespace
}  // namespace ksx
