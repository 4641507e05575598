// Print jobs drawn into real PDF files and read back with poppler's tools, and a job
// received by a real CUPS scheduler.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/run_program.h"
#include "platform/headless/headless_dialogs.h"
#include "pdf_pages.h"
#include "required_tool.h"
#include "services/printing/print_service.h"

extern char** environ;

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::Output;
using test::PageCount;
using test::Ppm;
using test::Rendered;

// Red on the left half, blue on the right.
Surface32 TwoColours(int32_t w, int32_t h) {
  Surface32 s{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.pixels[size_t(y) * size_t(w) + size_t(x)] = x < w / 2 ? 0xFF0000 : 0x0000FF;
  return s;
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KSX_REQUIRE(test::HaveProgram("pdftoppm") && test::HaveProgram("pdftotext"), "pdftoppm and pdftotext (poppler-utils)");
    dir_ = test::ScratchFolder("services");
    std::string why;
    ASSERT_NE(LoadPrintModule(&why), nullptr) << why;
  }
  PrintService folderService() { return PrintService(dialogs_, fonts_, {PrintRouting::Mode::Folder, dir_.string()}); }

  fs::path dir_;
  NullTraceSink trace_;
  HeadlessDialogs dialogs_{trace_};
  FontCache fonts_;
};

TEST_F(PrintTest, APagePrintedAtHalfWidthIsCentredAtTheTopOfThePdf) {
  PrintService service = folderService();
  dialogs_.queueAnswer(AnswerKind::Printer, "Office");
  const PrintOutcome outcome = service.printPicture(TwoColours(200, 100), std::nullopt, 50);
  ASSERT_EQ(outcome.result, PrintResult::Printed) << outcome.error;
  EXPECT_EQ(outcome.printer, "Office");
  EXPECT_EQ(outcome.file, (dir_ / "job-1.pdf").string());
  EXPECT_EQ(PageCount(dir_ / "job-1.pdf"), 1);

  // A4 at 24 dpi: 198 pixels wide; the picture spans x 49.6 to 148.8 and y 0 to 49.6.
  const Ppm page = Rendered(dir_ / "job-1.pdf", 24);
  ASSERT_GT(page.width, 190);
  const struct {
    int x, y;
    uint32_t colour;
  } samples[] = {{60, 5, 0xFF0000},   {95, 45, 0xFF0000},  {105, 5, 0x0000FF},   {145, 45, 0x0000FF},
                 {30, 20, 0xFFFFFF},  {170, 20, 0xFFFFFF}, {100, 60, 0xFFFFFF}, {100, 250, 0xFFFFFF}};
  for (const auto& s : samples) EXPECT_EQ(page.at(s.x, s.y), s.colour) << s.x << "," << s.y;
  dialogs_.queueAnswer(AnswerKind::Printer, "Office");
  EXPECT_EQ(service.printPicture(TwoColours(200, 100), std::nullopt, 100).file, (dir_ / "job-2.pdf").string());
}

TEST_F(PrintTest, ARectangleFillsThePaperWidthWithTheWindowsProportions) {
  PrintService service = folderService();
  dialogs_.queueAnswer(AnswerKind::Printer, "Office");
  // The red half alone, stretched across the paper, as high as the whole window would be.
  const PrintOutcome outcome = service.printPicture(TwoColours(200, 100), Rect{0, 0, 100, 100}, 100);
  ASSERT_EQ(outcome.result, PrintResult::Printed) << outcome.error;
  const Ppm page = Rendered(dir_ / "job-1.pdf", 24);
  EXPECT_EQ(page.at(3, 3), 0xFF0000u);
  EXPECT_EQ(page.at(page.width - 4, 95), 0xFF0000u);
  EXPECT_EQ(page.at(page.width / 2, 104), 0xFFFFFFu);
}

TEST_F(PrintTest, CancellingTheDialogPrintsNothingAndPrintToFileIsOnlyOfferedForText) {
  PrintService service = folderService();
  EXPECT_EQ(service.printPicture(TwoColours(20, 10), std::nullopt, 100).result, PrintResult::Cancelled);
  dialogs_.queueAnswer(AnswerKind::Printer, "file");
  EXPECT_EQ(service.printPicture(TwoColours(20, 10), std::nullopt, 100).result, PrintResult::Cancelled);
  dialogs_.queueAnswer(AnswerKind::Printer, "file");  // the save dialog then cancelled
  EXPECT_EQ(service.printText("x", std::nullopt).result, PrintResult::Cancelled);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrintTest, TextIsPrintedToTheChosenFileOnNumberedPages) {
  PrintService service(dialogs_, fonts_);
  dialogs_.queueAnswer(AnswerKind::Printer, "file");
  dialogs_.queueAnswer(AnswerKind::File, (dir_ / "three.pdf").string());
  PrintOutcome outcome = service.printText("first line\r\nsecond line\r\nthird line", std::nullopt);
  ASSERT_EQ(outcome.result, PrintResult::Printed) << outcome.error;
  EXPECT_EQ(outcome.printer, "file");
  EXPECT_EQ(PageCount(dir_ / "three.pdf"), 1);
  const std::string text = Output("pdftotext -layout '" + (dir_ / "three.pdf").string() + "' -");
  const size_t first = text.find("first line"), second = text.find("second line"), third = text.find("third line");
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(text.find("1", third), std::string::npos);

  // An object's font is scaled from the screen to the printer: 16 screen pixels high
  // become 50 at 300 dpi, so about 66 lines a page.
  FontRecord objectFont;
  objectFont.height = -16;
  EXPECT_EQ(service.printerFont(objectFont).height, -50);
  std::string many;
  for (int i = 1; i <= 150; ++i) many += "line " + std::to_string(i) + "\r\n";
  dialogs_.queueAnswer(AnswerKind::Printer, "file");
  dialogs_.queueAnswer(AnswerKind::File, (dir_ / "many.pdf").string());
  outcome = service.printText(many, objectFont);
  ASSERT_EQ(outcome.result, PrintResult::Printed) << outcome.error;
  EXPECT_EQ(PageCount(dir_ / "many.pdf"), 3);
  const std::string pages = Output("pdftotext -f 3 -l 3 '" + (dir_ / "many.pdf").string() + "' -");
  EXPECT_NE(pages.find("line 150"), std::string::npos) << pages;
  EXPECT_NE(pages.find("\n3\n"), std::string::npos) << pages;
}

TEST_F(PrintTest, AJobEndedEarlyLeavesNoFile) {
  std::string error;
  std::unique_ptr<PrintJob> job = LoadPrintModule()->startJob({{}, (dir_ / "gone.pdf").string()}, "", {}, &error);
  ASSERT_TRUE(job) << error;
  ASSERT_TRUE(job->startPage());
  job->drawPicture(TwoColours(20, 10), {0, 0, 20, 10}, {0, 0, 200, 100});
  ASSERT_TRUE(job->endPage());
  job.reset();
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A scheduler of our own with a file-backed queue, on a socket in the test's folder.
class Scheduler {
 public:
  explicit Scheduler(const fs::path& dir) : dir_(dir) {
    for (const char* sub : {"spool", "cache", "state", "log", "run"}) fs::create_directories(dir / sub);
    std::ofstream(dir / "cupsd.conf") << "Listen " << socket() << "\nLogLevel warn\nPreserveJobFiles Yes\nDefaultAuthType None\n"
                                      << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    std::ofstream(dir / "cups-files.conf")
        << "FileDevice Yes\nServerRoot " << dir.string() << "\nRequestRoot " << (dir / "spool").string()
        << "\nCacheDir " << (dir / "cache").string() << "\nStateDir " << (dir / "state").string() << "\nTempDir "
        << (dir / "spool").string() << "\nErrorLog " << (dir / "log" / "error_log").string() << "\nAccessLog "
        << (dir / "log" / "access_log").string() << "\nPageLog " << (dir / "log" / "page_log").string()
        << "\nUser lp\nGroup lp\nSystemGroup root\n";
    const std::string conf = (dir / "cupsd.conf").string(), files = (dir / "cups-files.conf").string();
    std::vector<const char*> argv = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = 0;
    for (int i = 0; i < 100 && pid_ && !fs::exists(socket()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Scheduler() {
    if (pid_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ && fs::exists(socket()); }
  std::string socket() const { return (dir_ / "run" / "cups.sock").string(); }
  // The document of the first job, as the scheduler spooled it.
  fs::path firstDocument() const { return dir_ / "spool" / "d00001-001"; }

 private:
  fs::path dir_;
  pid_t pid_ = 0;
};

TEST_F(PrintTest, ARealSchedulerReceivesTheJob) {
  KSX_REQUIRE(fs::exists("/usr/sbin/cupsd") && test::HaveProgram("lpadmin"), "cupsd and lpadmin (cups-daemon, cups-client)");
  fs::create_directories(dir_ / "cups");
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(dir_ / "cups", fs::perms::all);
  Scheduler scheduler(dir_ / "cups");
  KSX_REQUIRE(scheduler.running(), "a cupsd that starts here (see " + (dir_ / "cups" / "log").string() + ")");
  const fs::path received = dir_ / "received.pdf";
  ASSERT_EQ(std::system(("lpadmin -h '" + scheduler.socket() + "' -p testq -E -v 'file://" + received.string() +
                         "' -m raw 2>/dev/null")
                            .c_str()),
            0);
  setenv("CUPS_SERVER", scheduler.socket().c_str(), 1);

  std::string why;
  std::vector<PrintDestination> destinations = LoadPrintModule()->destinations(&why);
  ASSERT_EQ(destinations.size(), 1u) << why;
  EXPECT_EQ(destinations[0].name, "testq");

  PrintService service(dialogs_, fonts_);
  dialogs_.queueAnswer(AnswerKind::Printer, "testq");
  const PrintOutcome outcome = service.printPicture(TwoColours(200, 100), std::nullopt, 100);
  ASSERT_EQ(outcome.result, PrintResult::Printed) << outcome.error;
  const fs::path spooled = scheduler.firstDocument();
  for (int i = 0; i < 200 && !fs::exists(spooled); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(spooled));
  EXPECT_EQ(test::ReadTextFile(spooled).substr(0, 5), "%PDF-");
  EXPECT_EQ(PageCount(spooled), 1);
  unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace ksx
