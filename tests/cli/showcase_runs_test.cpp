// The showcase's interactive pages driven through the packed player as a user would:
// events in; the trace, the variables and screenshots out. Times are virtual, so the
// moments asserted here are exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_file.h"
#include "run_program.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// The player is given the showcase document and a start parameter naming the page on every run.
const fs::path kPlayer = fs::path(KSX_BINARY_DIR) / "ksxplayer";
const fs::path kShowcase = fs::path(KSX_BINARY_DIR) / "showcase.ksd";

// Whether a colour shows anywhere inside an area of a screenshot; an area of one pixel
// checks that pixel exactly.
struct Colour {
  // The screenshot's file name in the run's folder, either one an events line wrote or "end.png".
  const char* shot;
  // Half-open bounds: x runs from left to right - 1, y from top to bottom - 1, so {65, 135, 66,
  // 136} is the one pixel (65, 135).
  int32_t left, top, right, bottom;
  // Compared exactly as 0xRRGGBB, with no tolerance.
  uint32_t rgb;
  // False asserts the colour shows nowhere in the area, as for the bars once the pointer has left
  // the items.
  bool present = true;
};

// A text that a variables file (the --vars format) holds.
struct Holds {
  // Relative to the run's folder: written by a "vars" events line, or "end.json" by --vars.
  const char* file;
  // Matched as a substring, so a prefix such as {"name": "slide", "number": 1, checks the number
  // alone.
  const char* text;
};

// One scripted session on one page; `name` becomes the test's name.
struct ShowcaseRun {
  const char* name;
  const char* page;
  // Virtual milliseconds passed to --run-for; end.json and end.png are written when it runs out.
  int runFor;
  const char* events;
  std::vector<std::string> trace;  // every line, in order
  std::vector<Holds> vars;         // "end.json" is the variables at the end
  std::vector<Colour> colours;     // "end.png" is the screenshot at the end
};

// Splits at '\n'; a final newline adds no empty line, so the trace compares line for line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Plays `events` on `page` of the showcase in `dir`; the outputs land there too.
test::ProgramRun PlayShowcase(const fs::path& dir, const std::string& page, int runFor, const std::string& events) {
  // The temporary stream closes, flushing the file, at the end of this statement, before the
  // player starts.
  std::ofstream(dir / "events.txt") << events;
  // Every run asks for the trace, the end variables and the end screenshot, so each case can check
  // any of them.
  return test::RunProgram(kPlayer,
                          {"--headless", "--run-for", std::to_string(runFor), "--events", "events.txt", "--trace",
                           "trace.jsonl", "--vars", "end.json", "--screenshot", "end.png", kShowcase.string(),
                           "VEDI|SA:," + page},
                          dir);
}

// Scans the area row by row and returns at the first exact match; callers keep the area inside the
// picture, as the index is not checked.
bool ShowsColour(const test::RgbPicture& picture, const Colour& c) {
  for (int32_t y = c.top; y < c.bottom; ++y) {
    for (int32_t x = c.left; x < c.right; ++x) {
      const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + size_t(x)) * 3];
      // Packs the three bytes as 0xRRGGBB: bytes 30, 58, 138 give 0x1E3A8A.
      if ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) == c.rgb) return true;
    }
  }
  return false;
}

std::string PageLine(int t, const char* name) {
  // Builds the exact page line of the trace, without spaces: PageLine(1600, "Drawings") gives
  // {"t":1600,"ev":"page","name":"Drawings"}.
  return R"({"t":)" + std::to_string(t) + R"(,"ev":"page","name":")" + name + R"("})";
}

// Each case's name must be unique and usable as a test name, since the generator below uses it as
// it stands.
const ShowcaseRun kRuns[] = {
    {"ItemsLightUpWhileThePointerIsOnThem", "Menu", 1000,
     R"(# The bar behind an item shows while the pointer is on it and moves with it.
100 move 100 125
200 screenshot first.png
300 move 100 159
400 screenshot second.png
500 move 320 400
600 screenshot away.png
# The picture button takes its hover picture and shows the logo beside it.
700 move 84 302
800 screenshot button.png
900 move 320 400
)",
     {PageLine(0, "Menu")},
     {},
     {{"first.png", 65, 135, 66, 136, 0x1E3A8A},
      {"first.png", 65, 169, 66, 170, 0xF4F6FB},
      {"second.png", 65, 135, 66, 136, 0xF4F6FB},
      {"second.png", 65, 169, 66, 170, 0x1E3A8A},
      {"away.png", 60, 110, 70, 242, 0x1E3A8A, false},  // the bars left of the items
      {"button.png", 64, 294, 65, 295, 0x3B82F6},
      {"button.png", 145, 302, 146, 303, 0xC0392B},
      {"end.png", 64, 294, 65, 295, 0x1E3A8A},
      {"end.png", 130, 270, 194, 334, 0xC0392B, false}}},

    {"PopUpMenuOpensClosesAndChangesThePage", "Menu", 1800,
     R"(100 move 470 125
200 click 470 125
300 screenshot open.png
400 move 470 220
500 screenshot lit.png
# Say hello runs its script, which closes the menu.
600 click 470 220
700 screenshot hello.png
# A press outside an open menu closes it and chooses nothing.
800 move 470 125
900 click 470 125
1000 move 320 400
1100 click 320 400
1200 screenshot outside.png
# Drawings goes to its page.
1300 move 470 125
1400 click 470 125
1500 move 470 190
1600 click 470 190
)",
     // Drawings holds the placeholder of a plug-in, which this player does not load yet.
     {PageLine(0, "Menu"), PageLine(1600, "Drawings"),
      R"({"t":1600,"ev":"unsupported","what":"object kind PlugIn"})"},
     {{"end.json", R"({"name": "hellos", "number": 1, "text": ""})"},
      {"end.json", R"({"name": "status$", "number": 1e-99, "text": "Hello number 1 from the menu"})"}},
     {{"open.png", 540, 160, 541, 161, 0xECECEC},
      {"lit.png", 540, 220, 541, 221, 0x1E3A8A},
      {"lit.png", 540, 160, 541, 161, 0xECECEC},
      {"hello.png", 540, 160, 541, 161, 0xF4F6FB},
      {"hello.png", 380, 260, 600, 282, 0x145A32},
      {"outside.png", 380, 142, 560, 238, 0xECECEC, false}}},

    {"AListItemGoesToItsPage", "Menu", 300, "100 move 90 227\n200 click 90 227\n",
     {PageLine(0, "Menu"), PageLine(200, "Form")},
     {},
     {}},

    {"SlidesAdvanceAtTheirIntervalUntilPaused", "Slides", 9300,
     R"(1500 vars 1500.json
1501 vars 1501.json
2000 screenshot second.png
3000 vars 3000.json
3001 vars 3001.json
# Paused on the third slide: the step due at 4500 changes nothing.
3200 move 320 319
3300 click 320 319
4501 vars paused.json
4600 screenshot paused.png
# Playing again, the next step comes one interval after the click.
6200 click 320 319
7700 vars 7700.json
7701 vars 7701.json
)",
     {PageLine(0, "Slides")},
     {{"1500.json", R"({"name": "slide", "number": 1,)"},
      {"1501.json", R"({"name": "slide", "number": 2,)"},
      {"1501.json", R"({"name": "counter$", "number": 1e-99, "text": "Slide 2 of 4"})"},
      {"3000.json", R"({"name": "slide", "number": 2,)"},
      {"3001.json", R"({"name": "slide", "number": 3,)"},
      {"paused.json", R"({"name": "slide", "number": 3,)"},
      {"paused.json", R"({"name": "label$", "number": 1e-99, "text": "Play"})"},
      {"7700.json", R"({"name": "slide", "number": 3,)"},
      {"7701.json", R"({"name": "slide", "number": 4,)"},
      // After the fourth slide the show starts again.
      {"end.json", R"({"name": "slide", "number": 1,)"},
      {"end.json", R"({"name": "counter$", "number": 1e-99, "text": "Slide 1 of 4"})"}},
     {{"second.png", 320, 175, 321, 176, 0xF1C40F},
      {"paused.png", 300, 150, 301, 151, 0xAA2828},
      {"paused.png", 220, 100, 420, 250, 0xF1C40F, false}}},

    {"FormTakesTypedValuesAndGreets", "Form", 1300,
     R"(100 move 300 111
110 click 300 111
200 type Ada
300 key TAB
# The age box drops the letters.
400 type 3a6x
500 key TAB
600 type secret
700 screenshot typed.png
800 move 255 245
900 click 255 245
)",
     {PageLine(0, "Form"), R"({"t":900,"ev":"message","title":"ksxplayer showcase",)"
                           R"("text":"Your form\nName: Ada, age: 36, password: 6 letters"})"},
     {{"end.json", R"({"name": "name$", "number": 1e-99, "text": "Ada"})"},
      {"end.json", R"({"name": "agetext$", "number": 1e-99, "text": "36"})"},
      {"end.json", R"({"name": "age", "number": 36,)"},
      {"end.json", R"({"name": "password$", "number": 1e-99, "text": "secret"})"},
      {"end.json", R"({"name": "greeting$", "number": 1e-99, "text": "Hello Ada, you are 36."})"}},
     {{"typed.png", 60, 290, 600, 318, 0x145A32, false}, {"end.png", 60, 290, 600, 318, 0x145A32}}},

    {"MediaPlaysTheClipChimesAndShowsThePosition", "Media", 1600,
     R"(# Play shows the clip in its place and the read-out follows it; the chime is a media command.
300 click 90 269
400 click 440 115
)",
     {PageLine(0, "Media"), R"({"t":400,"ev":"media","object":"Chime","command":"open"})",
      R"({"t":400,"ev":"media","object":"","command":"play Chime from 0"})"},
     {{"end.json", R"({"name": "CBK_VTime", "number": 1e-99, "text": "00:01"})"},
      {"end.json", R"({"name": "CBK_VName", "number": 1e-99, "text": "clip"})"}},
     {{"end.png", 140, 296, 252, 316, 0x145A32}}},
    // The quiz is made by the page's script: its buttons answer, the best score is
    // saved, and the question takes the colour chosen in the colour dialog.
    {"QuizMadeByScriptAnswersAndColours", "Quiz", 700,
     R"(100 click 300 166
200 screenshot right.png
300 click 100 166
400 answer color 200,0,0
500 click 150 385
)",
     {PageLine(0, "Quiz")},
     {{"end.json", R"({"name": "score", "number": 1,)"},
      {"end.json", R"({"name": "best", "number": 1,)"},
      {"end.json", R"({"name": "CBK_SelColor", "number": 1e-99, "text": "200,0,0"})"}},
     {{"right.png", 60, 235, 400, 260, 0x145A32},
      {"end.png", 60, 235, 400, 260, 0xC0392B},
      {"end.png", 60, 100, 400, 125, 0xC80000},
      {"right.png", 60, 100, 400, 125, 0xC80000, false}}},
};

// Lets gtest show a case by its name in messages rather than as raw bytes.
void PrintTo(const ShowcaseRun& run, std::ostream* out) { *out << run.name; }

class ShowcaseRuns : public ::testing::TestWithParam<ShowcaseRun> {};

TEST_P(ShowcaseRuns, GiveTheirTraceVariablesAndPixels) {
  const ShowcaseRun& run = GetParam();
  const fs::path dir = test::ScratchFolder("showcase-runs");
  // A failed run stops the case before any output is read.
  const test::ProgramRun played = PlayShowcase(dir, run.page, run.runFor, run.events);
  ASSERT_EQ(played.status, 0) << played.err;
  // The whole trace, in order: an extra or missing line fails the case.
  EXPECT_EQ(Lines(test::ReadTextFile(dir / "trace.jsonl")), run.trace);
  for (const Holds& h : run.vars) {
    const std::string vars = test::ReadTextFile(dir / h.file);
    // On failure the whole variables file is printed, to show what it held instead.
    EXPECT_NE(vars.find(h.text), std::string::npos) << h.file << " lacks " << h.text << "\n" << vars;
  }
  for (const Colour& c : run.colours) {
    // Each entry reads its screenshot afresh; a missing file stops the case at the first such
    // entry.
    const auto shot = test::ReadPng(dir / c.shot);
    ASSERT_TRUE(shot) << c.shot;
    // std::hex prints the colour as written in the case, e.g. 1e3a8a.
    EXPECT_EQ(ShowsColour(*shot, c), c.present)
        << c.shot << " (" << c.left << ", " << c.top << ")-(" << c.right << ", " << c.bottom << ") " << std::hex
        << c.rgb;
  }
}

// Names the instances by each run's name, so failures show the session, not an index.
INSTANTIATE_TEST_SUITE_P(Pages, ShowcaseRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The same word typed into the name and the password box: the name box shows the
// letters, the password box one star for each.
TEST(ShowcaseForm, PasswordBoxShowsStarsNotLetters) {
  struct Boxes {
    // Raw RGB bytes of full-width rows, each row three bytes per pixel.
    std::vector<uint8_t> name, password;  // the rows each box covers
  };
  // Types `word` into the name box and the password box of the Form page and copies the rows of
  // both boxes from the end screenshot.
  auto typed = [](const std::string& word) {
    // Each call of ScratchFolder empties the test's whole folder, so the previous word's folder is
    // gone; its rows were already copied out.
    const fs::path dir = test::ScratchFolder("showcase-runs") / word;
    fs::create_directories(dir);
    // The click puts the focus in the name box; the two TABs step past the age box to the password
    // box.
    const test::ProgramRun played =
        PlayShowcase(dir, "Form", 600,
                     "100 move 300 111\n110 click 300 111\n200 type " + word +
                         "\n300 key TAB\n400 key TAB\n500 type " + word + "\n");
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning void and this
    // lambda returns Boxes.
    EXPECT_EQ(played.status, 0) << played.err;
    Boxes boxes;
    // Without a screenshot both boxes stay empty, which the check on secret.password below
    // catches.
    if (const auto shot = test::ReadPng(dir / "end.png")) {
      // Copies rows top to bottom - 1 at full width: with width W each row is 3 × W bytes.
      auto rows = [&](size_t top, size_t bottom) {
        const size_t row = size_t(shot->width) * 3;
        return std::vector<uint8_t>(shot->rgb.begin() + ptrdiff_t(top * row),
                                    shot->rgb.begin() + ptrdiff_t(bottom * row));
      };
      // Rows 100 to 121 cover the name box clicked at y = 111; rows 180 to 201 the password box.
      boxes.name = rows(100, 122);
      boxes.password = rows(180, 202);
    }
    return boxes;
  };
  // Two six-letter words that differ, and a five-letter one.
  const Boxes secret = typed("secret"), other = typed("abcdef"), shorter = typed("abcde");
  ASSERT_FALSE(secret.password.empty());
  // Different names prove the name box draws the letters themselves.
  EXPECT_NE(secret.name, other.name);
  // Equal rows for two different six-letter words show the password box ignores which letters were
  // typed.
  EXPECT_EQ(secret.password, other.password) << "the letters show in the password box";
  // Five letters against six must differ, so the count of stars follows the count of letters.
  EXPECT_NE(shorter.password, other.password) << "not one star for each letter";
}

// The reader page opens the file chosen in the file dialog into its paragraph; the
// name shows in the object named like the variable.
TEST(ShowcaseReader, OpensTheChosenFileIntoTheParagraph) {
  // Its own area, so this test's folder is apart from the runs above.
  const fs::path dir = test::ScratchFolder("showcase-reader");
  // Two lines with CRLF endings.
  std::ofstream(dir / "letter.txt") << "Dear reader,\r\nthis came through the file dialog.\r\n";
  const test::ProgramRun played =
      PlayShowcase(dir, "Reader", 300, "0 answer file " + (dir / "letter.txt").string() + "\n100 screenshot before.png\n"
                                       "200 click 140 105\n");
  ASSERT_EQ(played.status, 0) << played.err;
  const std::string vars = test::ReadTextFile(dir / "end.json");
  // The variable holds the file's name alone, without its folder.
  EXPECT_NE(vars.find(R"({"name": "CBK_OpenFile", "number": 1e-99, "text": "letter.txt"})"), std::string::npos) << vars;
  const auto before = test::ReadPng(dir / "before.png"), after = test::ReadPng(dir / "end.png");
  ASSERT_TRUE(before && after);
  // The file's second line lies below the paragraph's first text, and the name beside the button.
  EXPECT_FALSE(ShowsColour(*before, {"", 60, 160, 580, 185, 0x222222}));
  EXPECT_TRUE(ShowsColour(*after, {"", 60, 160, 580, 185, 0x222222}));
  // The name beside the button shows in 0x333333.
  EXPECT_TRUE(ShowsColour(*after, {"", 240, 96, 400, 116, 0x333333}));
}

}  // namespace
}  // namespace ksx
