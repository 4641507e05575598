// The Debian package, unpacked into a scratch root, runs as the build tree does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package_support.h"
#include "required_tool.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::kBuild;
using test::Quoted;
using test::ReadTextFile;
using test::Shell;

// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  const std::string bytes = ReadTextFile(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
  };
  return {be32(16), be32(20)};
}

// Makes the package and unpacks it into `root`; where the packaging tools are missing
// (never under CI) the same tree is installed there instead. The package's control
// fields, or nothing without a package.
std::string InstallTree(const fs::path& dir, const fs::path& root) {
  const bool canPack = test::HaveProgram("dpkg-deb") && test::HaveProgram("dpkg-shlibdeps");
  if (!canPack) {
    if (test::UnderCi()) ADD_FAILURE() << "missing: dpkg-deb, dpkg-shlibdeps (package dpkg-dev; CI installs it)";
    const test::ProgramRun install =
        Shell(Quoted(KSX_CMAKE_COMMAND) + " --install " + Quoted(kBuild) + " --prefix " + Quoted(root / "usr"), dir);
    EXPECT_EQ(install.status, 0) << install.err;
    return {};
  }
  const auto start = std::chrono::steady_clock::now();
  const test::ProgramRun pack =
      Shell(Quoted(KSX_CPACK_COMMAND) + " -G DEB --config " + Quoted(kBuild / "CPackConfig.cmake") + " -B .", dir);
  EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
  const std::string deb = "ksxplayer_" KSX_VERSION "_amd64.deb";
  EXPECT_TRUE(fs::is_regular_file(dir / deb)) << pack.out;
  std::printf("cpack -G DEB: %.1f s, %.1f MB\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              fs::exists(dir / deb) ? double(fs::file_size(dir / deb)) / 1e6 : 0.0);
  EXPECT_EQ(Shell("dpkg -x " + deb + " " + Quoted(root), dir).status, 0);
  return Shell("dpkg-deb -f " + deb, dir).out;
}

TEST(InstalledPackage, HoldsTheTreeAndRunsTheShowcaseAsTheBuildTreePlayerDoes) {
  const fs::path dir = test::ScratchFolder("package");
  const fs::path root = dir / "root", usr = root / "usr";
  const std::string control = InstallTree(dir, root);
  if (::testing::Test::HasFailure()) return;

  if (!control.empty()) {
    // Its libraries' packages come from dpkg-shlibdeps; the sound font is a file MIDI needs.
    for (const char* needed : {"timgm6mb-soundfont", "libsdl2-2.0-0", "libavcodec", "libc6", "Architecture: amd64"})
      EXPECT_NE(control.find(needed), std::string::npos) << needed << "\n" << control;
  }
  for (const char* file :
       {"bin/ksxplayer", "bin/ksdtool", "lib/ksxplayer/modules/libksx_media.so", "lib/ksxplayer/modules/libksx_net.so",
        "lib/ksxplayer/modules/libksx_html.so", "lib/ksxplayer/modules/libksx_print.so",
        "lib/ksxplayer/modules/libksx_swf.so", "share/ksxplayer/showcase.ksd", "share/applications/ksxplayer.desktop",
        "share/mime/packages/ksxplayer.xml", "share/icons/hicolor/scalable/apps/ksxplayer.svg",
        "share/man/man1/ksxplayer.1.gz", "share/man/man1/ksdtool.1.gz"})
    EXPECT_TRUE(fs::is_regular_file(usr / file)) << file;
  EXPECT_TRUE(fs::is_directory(usr / "lib/ksxplayer/plugins"));
  EXPECT_FALSE(fs::exists(usr / "lib/ksxplayer/modules/libksx_sample.so"));  // the tests' own
  for (uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string edge = std::to_string(size);
    EXPECT_EQ(PngSize(usr / ("share/icons/hicolor/" + edge + "x" + edge + "/apps/ksxplayer.png")),
              std::make_pair(size, size));
  }

  // Through every page by the master layer's Next button: the installed player, bare,
  // given the installed showcase, against the build tree's package.
  std::ofstream(dir / "events.txt") << "400 click 535 445\n800 click 535 445\n1200 click 535 445\n"
                                       "1600 click 535 445\n2000 click 535 445\n2400 click 535 445\n"
                                       "2800 click 535 445\n3200 click 535 445\n3600 click 535 445\n";
  const std::vector<std::string> run = {"--headless", "--run-for", "4000", "--events", "events.txt"};
  auto withOutputs = [&](const char* name, std::vector<std::string> tail) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--trace", std::string(name) + ".jsonl", "--screenshot", std::string(name) + ".png"});
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  const test::ProgramRun installed = test::RunProgram(
      usr / "bin/ksxplayer", withOutputs("installed", {"--choose", (usr / "share/ksxplayer/showcase.ksd").string()}),
      dir);
  const test::ProgramRun built = test::RunProgram(kBuild / "ksxplayer", withOutputs("built", {}), dir);
  ASSERT_EQ(installed.status, 0) << installed.err;
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string trace = ReadTextFile(dir / "installed.jsonl");
  EXPECT_NE(trace.find(R"("name":"Slides")"), std::string::npos) << trace;
  EXPECT_EQ(trace, ReadTextFile(dir / "built.jsonl"));
  EXPECT_EQ(ReadTextFile(dir / "installed.png"), ReadTextFile(dir / "built.png"));

  // The installed tools find the modules of their own tree: a download reaches the
  // network (and fails there) instead of missing its module.
  const test::ProgramRun fetch =
      test::RunProgram(usr / "bin/ksdtool", {"fetch", "http://127.0.0.1:9/none", "-o", "none"}, dir);
  EXPECT_EQ(fetch.status, 1);
  EXPECT_EQ(fetch.err.find("module"), std::string::npos) << fetch.err;
}

}  // namespace
}  // namespace ksx
