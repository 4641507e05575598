// The desktop entry and the file type, checked with the desktop's own tools.
#include <gtest/gtest.h>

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
using test::kSource;
using test::Quoted;
using test::Shell;

TEST(DesktopEntry, ValidatesAndOpensDocumentsThroughTheChooserStart) {
  KSX_REQUIRE(test::HaveProgram("desktop-file-validate"), "desktop-file-validate (package desktop-file-utils)");
  const fs::path entry = kSource / "packaging/ksxplayer.desktop";
  const test::ProgramRun check = Shell("desktop-file-validate " + Quoted(entry), kBuild);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out + check.err, "");  // not even a hint
  const std::string text = test::ReadTextFile(entry);
  EXPECT_NE(text.find("\nExec=ksxplayer --choose %f\n"), std::string::npos);
  EXPECT_NE(text.find("\nMimeType=application/x-ksd;\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=ksxplayer\n"), std::string::npos);
}

// The type by content: the document's magic string at its place, whatever the name.
TEST(DocumentType, KnownByItsMagicAndByItsExtension) {
  KSX_REQUIRE(test::HaveProgram("update-mime-database"), "update-mime-database (package shared-mime-info)");
  KSX_REQUIRE(test::HaveProgram("mimetype"), "mimetype (package libfile-mimeinfo-perl)");
  const fs::path dir = test::ScratchFolder("package");
  const fs::path data = dir / "data";
  fs::create_directories(data / "mime/packages");
  fs::copy_file(kSource / "packaging/ksxplayer-mime.xml", data / "mime/packages/ksxplayer.xml");
  const test::ProgramRun update = Shell("update-mime-database " + Quoted(data / "mime"), dir);
  ASSERT_EQ(update.status, 0) << update.err;

  const std::string showcase = test::ReadTextFile(kBuild / "showcase.ksd");
  ASSERT_GT(showcase.size(), 10u);
  struct Case {
    const char* name;
    std::string bytes;
    bool ksd;
  };
  const Case cases[] = {
      {"title.dat", showcase, true},
      {"TITLE", showcase, true},
      {"other.ksd", "anything at all", true},
      // The magic word one byte early is some other file.
      {"early.dat", "Kestrelix30 and more bytes", false},
      {"notes.dat", std::string("\x0bKestrel 30 and more bytes", 25), false},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    // Only the scratch data home and the system's own types.
    const test::ProgramRun type =
        Shell("XDG_DATA_HOME=" + Quoted(data) + " XDG_DATA_DIRS=/usr/share mimetype -b " + c.name, dir);
    EXPECT_EQ(type.status, 0) << type.err;
    EXPECT_EQ(type.out == "application/x-ksd\n", c.ksd) << c.name << ": " << type.out;
  }
}

}  // namespace
}  // namespace ksx
