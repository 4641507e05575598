// The mouse, the keys, timers and boxes reaching documents through the whole program,
// headless and driven by an events file, as users automate it: each run is checked on
// its trace, its variables and pixels of its screenshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ansi.h"
#include "player_run.h"
#include "png_file.h"
#include "codecs/gif_test_support.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ReadTextFile;

// Colours are packed as 0xRRGGBB, the same packing PixelOf returns, so a PixelCheck compares them
// directly with a screenshot pixel.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A variable in the --vars file at the end (file "") or in one an event wrote.
struct VarCheck {
  std::string name;
  // Execute uses number and text as filters. A check that sets only one of them accepts any value
  // for the other, because an absent expectation is replaced by the value that was read.
  std::optional<double> number;  // neither number nor text: the variable must not exist
  std::optional<std::string> text;
  // An empty file name means vars.json, the file the player writes at the end of the run; any
  // other name must match a "vars" line in the run's events.
  std::string file;
};
// Checks the number only. The text is left empty, so Execute compares the variable's text with
// itself.
VarCheck Num(std::string name, double value, std::string file = "") {
  return {std::move(name), value, {}, std::move(file)};
}
// Checks the text only. The number is left empty, so any number passes.
VarCheck Text(std::string name, std::string value, std::string file = "") {
  return {std::move(name), {}, std::move(value), std::move(file)};
}
// Sets neither number nor text, which Execute reads as "the variable must be absent from that
// file".
VarCheck Unset(std::string name, std::string file = "") { return {std::move(name), {}, {}, std::move(file)}; }

// A pixel of the screenshot at the end (shot "") or of one an event took, as 0xRRGGBB.
struct PixelCheck {
  // An empty name stands for end.png, the screenshot taken when the run ends; other names must
  // match a "screenshot" line in the events.
  std::string shot;
  // A position outside the picture makes PixelOf return nothing, and the check then fails.
  int32_t x, y;
  uint32_t rgb;
};

// One row of the parameterised suite. Its name becomes the test name, so it must be unique and
// made of characters the test framework accepts in names.
struct Run {
  std::string name = {};
  std::string project = {};  // JSON form of the document
  // Each line of the events file reads "time verb arguments", for example "100 click 12 15" or
  // "150 vars num.json". Several lines may share a time and then run in file order.
  std::string events = {};
  // Compared with trace.jsonl line for line and as text, so a missing, extra or reordered line
  // fails the run.
  std::vector<std::string> trace = {};  // every line
  std::vector<VarCheck> vars = {};
  std::vector<PixelCheck> pixels = {};
  // Appended after the fixed flags. A row that replaces this list and still needs a run length
  // must repeat --run-for itself.
  std::vector<std::string> args = {"--run-for", "1000"};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {};  // written next to the project first
};

// Builds one expected trace line: "t" and "ev" first, then each field. A field named t or ev would
// overwrite those keys. The result is compared as text, so dump must match what the player writes
// byte for byte.
std::string TraceLine(int64_t t, const char* ev, std::vector<std::pair<const char*, Json>> fields) {
  Json line = {{"t", t}, {"ev", ev}};
  for (auto& [key, value] : fields) line[key] = std::move(value);
  return line.dump();
}
// Expected trace line for entering a page at time t.
std::string PageAt(int64_t t, const char* name) { return TraceLine(t, "page", {{"name", name}}); }
// Expected trace line for a message box; the rows use the document title or the player name as the
// title.
std::string BoxAt(int64_t t, const char* title, const char* text) {
  return TraceLine(t, "message", {{"title", title}, {"text", text}});
}
// Expected trace line for a launch action: mode is the button's "action" number, and target and
// params are the button's strings unchanged.
std::string LaunchAt(int64_t t, int mode, const char* target, const char* params) {
  return TraceLine(t, "launch", {{"mode", mode}, {"target", target}, {"params", params}});
}

// ---- Documents ----

// A blue list filled as the page starts: slot 6 counts selections and reads them, slot 5
// counts double clicks.
constexpr const char* kListBox = R"j({"settings": {"pageWidth": 200, "pageHeight": 120}, "pages": [{"name": "A",
    "enterScript": {"source": ["s$ = 'a;b;c;d;'", "ListBoxAddItem(\"L\",\"s$,;\")"]},
    "objects": [{"kind": "ListBox", "name": "L", "rect": [10, 10, 170, 110], "colourA": "#0000FF",
      "scripts": [[], [], [], [], "doubles = doubles + 1",
                  "picks = picks + 1\r\nListBoxGetSelectedItems(\"L\",\"sel$,num$,;,count\")"]}]}]})j";

// Tip shows Shown (red) while the pointer is over its text, and takes it away as
// `action` says.
std::string HoverProject(int action, int blend) {
  // The numbers are spliced into the JSON as hoverAction of Tip and option7 of Shown. The runs
  // check pixel 170,70, which lies inside Shown's rectangle (150 to 190, 50 to 90). Moves to 20,60
  // and 25,65 land on Tip (10 to 60, 50 to 70); 100,90 is off it. With action 1 and no blend,
  // Shown is gone by 310 after the pointer left at 200.
  return R"j({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "One", "objects": [
      {"kind": "Text", "name": "Tip", "rect": [10, 50, 60, 70], "caption": "tip", "clickable": 1,
       "hoverTarget": "Shown", "hoverAction": )j" + std::to_string(action) + R"j(},
      {"kind": "Rectangle", "name": "Shown", "rect": [150, 50, 190, 90], "colourA": "#FF0000", "colourB": "#FF0000",
       "hidden": 1, "initiallyHidden": 1, "option7": )j" + std::to_string(blend) + "}]}]}";
}

// The crossed-press run presses Count at 20,20 and releases on Other at 80,20. crossed.json must
// then lack both counters. After that, a press that wanders onto Other and comes back to Count
// before release counts once, and a plain click on Other counts once.
constexpr const char* kTwoButtons = R"j({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "One",
    "objects": [
      {"kind": "TextBTN", "name": "Count", "rect": [10, 10, 60, 30], "caption": "Count", "clickable": 1,
       "scripts": [[], "clicks = clicks + 1"]},
      {"kind": "TextBTN", "name": "Other", "rect": [70, 10, 120, 30], "caption": "Other", "clickable": 1,
       "scripts": [[], "others = others + 1"]}]}]})j";

// Next leaves One (red) for Two (green) with a wipe down of 20 steps, one each 50 ms.
constexpr const char* kWipe = R"j({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [
    {"name": "One", "transitionEffect": 2, "transitionDuration": 1000, "objects": [
      {"kind": "Rectangle", "name": "Old", "rect": [0, 0, 200, 100], "colourA": "#FF0000", "colourB": "#FF0000"},
      {"kind": "TextBTN", "name": "Next", "rect": [150, 80, 200, 100], "caption": "n", "clickable": 1, "action": 9}]},
    {"name": "Two", "objects": [
      {"kind": "Rectangle", "name": "New", "rect": [0, 0, 200, 100], "colourA": "#00FF00", "colourB": "#00FF00"}]}]})j";

// Open shows the menu group CBK_Menu1 (Item1 red, Item2 blue); Item2 opens CBK_Menu2 (green).
constexpr const char* kMenus = R"j({"settings": {"pageWidth": 160, "pageHeight": 80}, "pages": [{"name": "A",
  "objects": [
    {"kind": "TextBTN", "name": "Open", "rect": [0, 0, 40, 20], "caption": "menu", "clickable": 1,
     "pressTarget": "CBK_Menu1", "pressAction": 8},
    {"kind": "Rectangle", "name": "Item1", "rect": [50, 0, 100, 20], "colourA": "#FF0000", "colourB": "#FF0000",
     "clickable": 1, "hidden": 1, "initiallyHidden": 1, "scripts": [[], "picked$ = picked$ + '1'"]},
    {"kind": "Rectangle", "name": "Item2", "rect": [50, 25, 100, 45], "colourA": "#0000FF", "colourB": "#0000FF",
     "clickable": 1, "hidden": 1, "initiallyHidden": 1, "pressTarget": "CBK_Menu2", "pressAction": 8,
     "scripts": [[], "picked$ = picked$ + '2'"]},
    {"kind": "Group", "name": "CBK_Menu1", "rect": [50, 0, 100, 45], "members": ["Item1", "Item2"], "hidden": 1,
     "initiallyHidden": 1},
    {"kind": "Rectangle", "name": "CBK_Menu2", "rect": [110, 25, 150, 45], "colourA": "#00FF00", "colourB": "#00FF00",
     "clickable": 1, "hidden": 1, "initiallyHidden": 1, "scripts": [[], "picked$ = picked$ + 's'"]}]}]})j";

// Page A asks for a page timer of 300 ms with `target`; its button counts clicks.
std::string PageTimerProject(const std::string& target) {
  // The target is spliced inside a script string whose quotes are escaped for JSON, so it must
  // hold no quote or backslash. Box is shown and the timer started only while inA is 1.
  // Re-entering A through THIS_PAGE therefore leaves Box hidden (white at 55,35 after 300), while
  // THIS_SCRIPT, which reruns only the enter script, keeps it blue. A click at 10,10 hits Btn;
  // 10,40 hits Next.
  return R"j({"settings": {"pageWidth": 100, "pageHeight": 60}, "pages": [
      {"name": "A", "enterScript": {"source": ["inA = inA + 1", "If (inA = 1) Then", "Show(\"Box\")",
         "PageTimer(\"300\",\")j" + target + R"j(\")", "End"]},
       "exitScript": {"source": "outA = outA + 1"},
       "objects": [
         {"kind": "Rectangle", "name": "Box", "rect": [50, 30, 60, 40], "colourA": "#0000FF", "colourB": "#0000FF",
          "hidden": 1, "initiallyHidden": 1},
         {"kind": "TextBTN", "name": "Btn", "rect": [0, 0, 40, 20], "caption": "b", "clickable": 1,
          "scripts": [[], "clicks = clicks + 1"]},
         {"kind": "TextBTN", "name": "Next", "rect": [0, 30, 40, 50], "caption": "n", "clickable": 1, "action": 9}]},
      {"name": "B", "enterScript": {"source": "inB = inB + 1"}},
      {"name": "C", "enterScript": {"source": "inC = inC + 1"}}]})j";
}

// Page A starts four script timers of 300 ms: two for master objects, one for its own
// object and one for an object of page B. Next changes the page; Jump uses Page().
constexpr const char* kScriptTimers = R"j({"settings": {"pageWidth": 100, "pageHeight": 40}, "pages": [
    {"name": "A", "enterScript": {"source": ["ScriptTimer(\"timer1=Master Layer::Tick\",\"300\")",
       "ScriptTimer(\"timer2=Master Page::Tock\",\"300\")", "ScriptTimer(\"timer3=Local\",\"300\")",
       "ScriptTimer(\"timer4=B::Other\",\"300\")"]},
     "objects": [
       {"kind": "TextBTN", "name": "Next", "rect": [0, 0, 40, 20], "caption": "n", "clickable": 1, "action": 9},
       {"kind": "TextBTN", "name": "Jump", "rect": [50, 0, 90, 20], "caption": "j", "clickable": 1,
        "scripts": [[], "Page(\"B\")"]},
       {"kind": "Script", "name": "Local", "scripts": [[], "local = local + 1"]}]},
    {"name": "B", "objects": [{"kind": "Script", "name": "Other", "scripts": [[], "other = other + 1"]}]}],
  "masterLayer": {"objects": [{"kind": "Script", "name": "Tick", "scripts": [[], "ticks = ticks + 1"]}]},
  "masterPage": {"objects": [{"kind": "Script", "name": "Tock", "scripts": [[], "tocks = tocks + 1"]}]}})j";

// Three frames of 4 × 4: red for 10, green for 20 and blue for 5 hundredths, shown at
// half speed: 50, 100 and 25 ms.
std::vector<uint8_t> ThreeFrames() {
  // Given as COLORREF values, whose low byte is red, so palette index 0 is red, 1 green, 2 blue
  // and 3 white. This matches the colours that kRed, kGreen and kBlue expect in the screenshots.
  testing::GifBuilder gif(4, 4, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});  // COLORREF values
  // Delays are in hundredths of a second, one per frame in order.
  const int delays[] = {10, 20, 5};
  // Frame i fills all 16 pixels with palette index i, so frame 0 is red, 1 green and 2 blue.
  for (uint8_t index = 0; index < 3; ++index)
    gif.control(delays[index]).image({0, 0, 4, 4, std::vector<uint8_t>(16, index)});
  return gif.bytes();
}

// The loop flag becomes option1. At the half speed in the comment above, frames last 50, 100 and
// 25 ms. Frame changes therefore fall at 50 (green), 150 (blue) and 175, which either wraps to red
// until 225 or, with loop 0, hides the object and runs its script. The screenshots at 49/51,
// 149/151, 174/176 and 224/226 straddle each of these times.
std::string AnimationProject(int loop) {
  return R"j({"settings": {"pageWidth": 20, "pageHeight": 20}, "pages": [{"name": "A", "objects": [
      {"kind": "AnimatedGif", "name": "Spin", "rect": [0, 0, 4, 4], "timerId": 12, "option4": 50, "style2": 1,
       "style3": 1, "option7": 1, "option1": )j" + std::to_string(loop) + R"j(, "gifData": {"file": "spin.gif"},
       "scripts": [[], {"source": "ended = ended + 1"}]}]}]})j";
}

// A number box, a password box, a box with a change script and one that shows "***".
constexpr const char* kEditBoxes = R"j({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "One",
    "objects": [
      {"kind": "EditBox", "name": "Num", "rect": [10, 10, 90, 30], "actionTarget": "num$", "actionParameters": "num",
       "option3": 1, "style1": 1, "clickable": 1, "colourA": "#000000", "colourC": "#000000"},
      {"kind": "EditBox", "name": "Secret", "rect": [10, 40, 90, 60], "actionTarget": "pw$", "style1": 1,
       "settingsV": {"v3": 1}, "clickable": 1, "colourA": "#000000", "colourC": "#000000"},
      {"kind": "EditBox", "name": "Name", "rect": [10, 70, 90, 90], "actionTarget": "name$", "caption": "old",
       "style1": 1, "clickable": 1, "actionExtra1": "Changed", "colourA": "#000000", "colourC": "#000000"},
      {"kind": "EditBox", "name": "Stars", "rect": [110, 40, 190, 60], "actionTarget": "stars$", "caption": "***",
       "style1": 1, "clickable": 1, "colourA": "#000000", "colourC": "#000000"},
      {"kind": "Script", "name": "Changed", "scripts": [[], "changes = changes + 1"]}]}]})j";

// The click at 12,15 focuses Num. Its filter turns "12a-3.5" into "12-35", read as the number 12.
// The tabs then visit Secret (typed "abc"), Name (its "old" is replaced by "x", running Changed
// once), Stars (left as "***") and Num again, where "9" replaces everything. boxes.png at 500 is
// also the picture the password test compares.
constexpr const char* kBoxEvents = R"(100 click 12 15
110 type 12a-3.5
150 vars num.json
200 key TAB
210 type abc
300 key TAB
310 type x
400 key TAB
410 key TAB
420 type 9
500 screenshot boxes.png
)";

// Script objects bound to keys with modifiers; one on the master layer, one not enabled.
constexpr const char* kKeyBindings = R"j({"settings": {"pageWidth": 60, "pageHeight": 40}, "pages": [{"name": "A",
    "objects": [
      {"kind": "Script", "name": "F5", "hoverTarget": "F5", "style1": 1, "scripts": [[], "log$ = log$ + 'f5 '"]},
      {"kind": "Script", "name": "ShiftCtrlF5", "hoverTarget": "F5", "style1": 1, "style2": 1, "style3": 1,
       "scripts": [[], "log$ = log$ + 'sc-f5 '"]},
      {"kind": "Script", "name": "AltA", "hoverTarget": "A", "style1": 1, "option1": 1,
       "scripts": [[], "log$ = log$ + 'alt-a '"]},
      {"kind": "Script", "name": "CtrlEnter", "hoverTarget": "ENTER", "style1": 1, "style3": 1,
       "scripts": [[], "log$ = log$ + 'c-enter '"]},
      {"kind": "Script", "name": "NotBound", "hoverTarget": "Q", "scripts": [[], "log$ = log$ + 'q '"]},
      {"kind": "Script", "name": "Right", "hoverTarget": "RIGHT", "style1": 1,
       "scripts": [[], "log$ = log$ + 'right '"]}]}],
  "masterLayer": {"objects": [{"kind": "Script", "name": "LayerF6", "hoverTarget": "F6", "style1": 1, "style2": 1,
                               "scripts": [[], "log$ = log$ + 's-f6 '"]}]}})j";

// The expected log "f5 sc-f5 sc-f5 alt-a c-enter s-f6 right right " shows the rules. ctrl+F5,
// plain A and plain ENTER match no binding exactly; the two shift+ctrl orders both hit
// ShiftCtrlF5; Q does nothing because NotBound lacks style1; shift+F6 reaches the master layer.
// The sequence from 200 to 230 adds "right" twice.
constexpr const char* kKeyEvents = R"(100 key F5
110 key shift+ctrl+F5
120 key ctrl+F5
130 key ctrl+shift+F5
140 key alt+A
150 key A
160 key ctrl+ENTER
170 key ENTER
180 key Q
190 key shift+F6
200 hold RIGHT
210 key B
220 release RIGHT
230 key B
)";

// SPACE goes to the other page, F1 (on the master layer) counts.
constexpr const char* kKeyStormPages = R"j({"settings": {"pageWidth": 40, "pageHeight": 30}, "pages": [
    {"name": "A", "objects": [{"kind": "Script", "name": "Go", "hoverTarget": "SPACE", "style1": 1,
                               "scripts": [[], "NextPage()"]}]},
    {"name": "B", "objects": [{"kind": "Script", "name": "Back", "hoverTarget": "SPACE", "style1": 1,
                               "scripts": [[], "PrevPage()"]}]}],
  "masterLayer": {"objects": [{"kind": "Script", "name": "Count", "hoverTarget": "F1", "style1": 1,
                               "scripts": [[], "n = n + 1"]}]}})j";

// Every event is at time 100, so the 600 key events arrive together. Each SPACE flips the page,
// and the trace alternates B, A, B and so on, starting with B for i = 0. F1 lives on the master
// layer, so n must reach 300 whichever page is showing.
Run KeyStorm() {
  constexpr int kPairs = 300;
  Run run{.name = "AKeyStormReachesEveryScriptAcrossPageChanges",
          .project = kKeyStormPages,
          .trace = {PageAt(0, "A")},
          .vars = {Num("n", kPairs)}};
  for (int i = 0; i < kPairs; ++i) {
    // SPACE first, then F1: the count must hold whether F1 arrives just after a page change or
    // not.
    run.events += "100 key SPACE\n100 key F1\n";
    run.trace.push_back(PageAt(100, i % 2 ? "A" : "B"));
  }
  return run;
}

// The enter script moves Ball from (80, 2) to (37, 11) in seven eased steps.
constexpr const char* kMoveTo = R"j({"settings": {"pageWidth": 120, "pageHeight": 40, "title": "Demo"},
    "pages": [{"name": "A", "enterScript": {"source": ["Message(\"start\",\"\")",
                 "MoveTo(\"Ball\",\"37,11,7,EASYTO\")", "Message(\"arrived\",\"\")",
                 "x = objectx(Ball)", "y = objecty(Ball)", "w = objectwidth(Ball)", "shown = isvisible(Ball)"]},
               "objects": [{"kind": "Rectangle", "name": "Ball", "rect": [80, 2, 90, 12],
                            "colourA": "#FF0000", "colourB": "#FF0000"}]}]})j";

// The 3000 in the parameters matches the trace. With no answer the second box appears at 3000 and
// got reads -1; answering "no" at 1000 moves it to 1000 and gives 7. The same value also lands in
// the CBK_MsgEx variable.
constexpr const char* kMessageEx = R"j({"settings": {"pageWidth": 60, "pageHeight": 40, "title": "Demo"},
    "pages": [{"name": "A", "enterScript": {"source": ["MessageEx(\"Q\",\"Proceed?,4,3000\")", "got = CBK_MsgEx",
                                                        "Message(\"after\",\"\")"]},
               "objects": [{"kind": "Text", "name": "CBK_MsgEx", "rect": [0, 0, 30, 20]}]}]})j";

// Each button's action number shows up as the trace's mode, and target and params appear exactly
// as written, <SrcDir> included. Web also has a click script, and its count of 1 shows the script
// runs alongside the launch. CBK_ReturnVal must end at 0.
constexpr const char* kLaunches = R"j({"settings": {"pageWidth": 200, "pageHeight": 60}, "pages": [{"name": "A",
  "objects": [
    {"kind": "TextBTN", "name": "Web", "rect": [0, 0, 40, 20], "caption": "w", "clickable": 1, "action": 3,
     "actionTarget": "http://example.org/a?b=1", "scripts": [[], "web = web + 1"]},
    {"kind": "TextBTN", "name": "Mail", "rect": [50, 0, 90, 20], "caption": "m", "clickable": 1, "action": 3,
     "actionTarget": "mailto:someone@example.org", "actionParameters": "x"},
    {"kind": "TextBTN", "name": "Dir", "rect": [100, 0, 140, 20], "caption": "d", "clickable": 1, "action": 2,
     "actionTarget": "<SrcDir>\\data"},
    {"kind": "TextBTN", "name": "Prog", "rect": [150, 0, 190, 20], "caption": "p", "clickable": 1, "action": 1,
     "actionTarget": "notepad.exe", "actionParameters": "a.txt"},
    {"kind": "TextBTN", "name": "Doc", "rect": [0, 30, 40, 50], "caption": "k", "clickable": 1, "action": 5,
     "actionTarget": "other.ksd", "actionParameters": "NEW_WINDOW,Two"},
    {"kind": "TextBTN", "name": "Sheet", "rect": [50, 30, 90, 50], "caption": "s", "clickable": 1, "action": 4,
     "actionTarget": "<SrcDir>\\sheet.xls"}]}]})j";

// The window functions read from a press script, a click script and a key script.
constexpr const char* kWindowFunctions = R"j({"settings": {"pageWidth": 120, "pageHeight": 80},
    "pages": [{"name": "A", "objects": [
      {"kind": "TextBTN", "name": "Btn", "rect": [10, 10, 60, 40], "caption": "b", "clickable": 1,
       "scripts": ["downX = mousex()\ndownY = mousey()\ndownL = mouselbutton()",
                   "upL = mouselbutton()\nupX = mousex()"]},
      {"kind": "Script", "name": "OnW", "hoverTarget": "W", "style1": 1,
       "scripts": [[], "cw = clientwidth()\nch = clientheight()\npw = pubwidth() - clientwidth()\nsw = screenwidth()\nmx = ismaximized()\nbits = screencolors()\nmx2 = mousex()"]}]}]})j";

// Objects whose press, drag and release handling computes with the pointer position.
constexpr const char* kPointerWork = R"j({"settings": {"pageWidth": 120, "pageHeight": 80, "dragWindow": 1,
                                                   "showCaption": 0},
    "pages": [{"name": "A", "objects": [
      {"kind": "TextBTN", "name": "Btn", "rect": [0, 0, 40, 20], "caption": "b", "clickable": 1,
       "scripts": [[], "clicks = clicks + 1"]},
      {"kind": "EditBox", "name": "Edit", "rect": [0, 30, 60, 50], "actionTarget": "e$", "style1": 1, "clickable": 1},
      {"kind": "Paragraph", "name": "Para", "rect": [70, 0, 120, 40],
       "caption": "one two three four five six seven eight nine ten eleven twelve thirteen fourteen"},
      {"kind": "Text", "name": "Tip", "rect": [70, 50, 120, 80], "caption": "t", "clickable": 1, "hasComment": 1,
       "comment": "help", "hoverTarget": "Btn", "hoverAction": 2}]}]})j";

// Coordinates at both ends of the 32-bit range, mixed with presses on real objects, for example
// the press on Edit at 5,40 released at the minimum. Only the later click at 10,10 may count on
// Btn, and the click at 5,40 must still focus Edit so "ok" reaches e$.
constexpr const char* kAbsurdEvents = R"(10 move -2147483648 -2147483648
20 click 2147483647 2147483647
30 dblclick -1 -1
40 rdown 2147483647 -2147483648
50 rup -2147483648 2147483647
60 down 5 40
70 move 2147483647 2147483647
80 up -2147483648 -2147483648
90 down 100 10
100 move 100 -2147483648
110 move 100 2147483647
120 up 100 2147483647
130 down 200 200
140 move -2147483648 2147483647
150 up 0 0
160 move 72 60
170 move -2147483648 60
180 click 10 10
190 click 5 40
200 type ok
)";

// Expected text of the box the player shows, titled ksxplayer, when nesting is refused.
constexpr const char* kTooDeep = "Recursion in Script reached 50 levels.";

// Next leaves A, whose exit script goes to C itself: once, or every time it runs.
std::string ExitScriptProject(bool always) {
  // Either an unconditional jump to C or one taken only while outA is below 2. It is spliced into
  // the source array as one or three elements, so the quoting must stay valid JSON.
  const std::string jump = always ? R"j("Page(\"C\")")j" : R"j("If (outA < 2) Then", "Page(\"C\")", "End")j";
  // Both forms also count afterA after the jump, showing that the rest of the exit script runs
  // once the nested page change returns.
  return R"j({"settings": {"pageWidth": 100, "pageHeight": 60}, "pages": [
      {"name": "A", "exitScript": {"source": ["outA = outA + 1", )j" + jump + R"j(, "afterA = afterA + 1"]},
       "objects": [{"kind": "TextBTN", "name": "Next", "rect": [0, 0, 40, 20], "caption": "n", "clickable": 1,
                    "action": 9}]},
      {"name": "B", "enterScript": {"source": "inB = inB + 1"}},
      {"name": "C", "enterScript": {"source": "inC = inC + 1"}}]})j";
}

// In the wipe run, 100 rows in 20 steps make 5 rows per step. Counting a step at the click at 100
// and one every 50 ms after it, 230 has seen steps at 100, 150 and 200, which is 15 rows (green at
// y 14, red at 15). 620 has seen 11 steps, which is 55 rows.
std::vector<Run> Runs() {
  // In MoveTo the first box comes at 10 and "arrived" at 10 + 7 × 6 = 52. At 30 Ball sits at
  // neither end, and at the end its corner is exactly at 37,11. The window-function run reads the
  // press point 25,17 rather than the earlier move, gets a released button in the click script, a
  // 120 × 80 client area, a 1024-wide screen, and 3 as the last pointer x.
  return {
      {.name = "HoverShowsItsTargetOnlyWhileThePointerIsOverItsSource",
       .project = HoverProject(0, 0),
       .events = "50 screenshot before.png\n100 move 20 60\n150 screenshot over.png\n200 move 25 65\n"
                 "250 screenshot moved.png\n300 move 100 90\n",
       .trace = {PageAt(0, "One")},
       .pixels = {{"before.png", 170, 70, kWhite}, {"over.png", 170, 70, kRed}, {"moved.png", 170, 70, kRed},
                  {"", 170, 70, kWhite}}},
      // The fade level starts at 1 with blending and shrinks by 5/7 every 100 ms; at
      // 0.1 or below the object hides: the eighth step.
      {.name = "ABlendedFadeOutEndsHiddenAtItsEighthStep",
       .project = HoverProject(1, 1),
       .events = "100 move 20 60\n200 move 100 90\n990 screenshot fading.png\n1010 screenshot faded.png\n",
       .trace = {PageAt(0, "One")},
       .pixels = {{"fading.png", 170, 70, kRed}, {"faded.png", 170, 70, kWhite}},
       .args = {"--run-for", "1100"}},
      {.name = "AFadeOutWithoutBlendingEndsAtItsFirstStep",
       .project = HoverProject(1, 0),
       .events = "100 move 20 60\n200 move 100 90\n290 screenshot fading.png\n310 screenshot faded.png\n",
       .trace = {PageAt(0, "One")},
       .pixels = {{"fading.png", 170, 70, kRed}, {"faded.png", 170, 70, kWhite}}},
      // Two ticks after the click the top 15 rows show the new page; then the rest follows.
      {.name = "APageChangeWipesAtTheVirtualTimesOfItsTicks",
       .project = kWipe,
       .events = "100 click 170 90\n230 screenshot mid.png\n620 screenshot half.png\n",
       .trace = {PageAt(0, "One"), PageAt(100, "Two")},
       .pixels = {{"mid.png", 100, 14, kGreen}, {"mid.png", 100, 15, kRed}, {"half.png", 100, 54, kGreen},
                  {"half.png", 100, 55, kRed}, {"", 100, 99, kGreen}},
       .args = {"--run-for", "1300"}},
      {.name = "PressingOneButtonAndReleasingOnAnotherRunsNeither",
       .project = kTwoButtons,
       .events = "100 down 20 20\n110 move 80 20\n120 up 80 20\n150 vars crossed.json\n"
                 "200 down 20 20\n210 move 80 20\n220 move 30 20\n230 up 30 20\n300 click 80 20\n",
       .trace = {PageAt(0, "One")},
       .vars = {Unset("clicks", "crossed.json"), Unset("others", "crossed.json"), Num("clicks", 1),
                Num("others", 1)}},
      {.name = "MenusOpenRunTheirItemsAndCloseAtAPressOutside",
       .project = kMenus,
       .events = "100 click 10 10\n150 screenshot open.png\n200 click 60 10\n300 click 60 35\n350 screenshot sub.png\n"
                 "400 click 120 35\n450 screenshot subitem.png\n500 click 10 60\n550 screenshot closed.png\n"
                 "600 click 60 10\n",
       .trace = {PageAt(0, "A")},
       .vars = {Text("picked$", "12s")},
       .pixels = {{"open.png", 60, 10, kRed}, {"open.png", 60, 35, kBlue}, {"open.png", 120, 35, kWhite},
                  {"sub.png", 60, 10, kRed}, {"sub.png", 120, 35, kGreen},
                  // A press in the submenu is outside the first menu, which closes.
                  {"subitem.png", 60, 10, kWhite}, {"subitem.png", 60, 35, kWhite}, {"subitem.png", 120, 35, kGreen},
                  {"closed.png", 120, 35, kWhite}}},

      {.name = "AnIdlePageTimerFiresWithoutInput",
       .project = PageTimerProject("IF_IDLE"),
       .trace = {PageAt(0, "A"), PageAt(300, "B")},
       .vars = {Num("outA", 1), Num("inB", 1)}},
      {.name = "AClickCancelsAnIdlePageTimer",
       .project = PageTimerProject("IF_IDLE"),
       .events = "100 click 10 10\n",
       .trace = {PageAt(0, "A")},
       .vars = {Num("clicks", 1), Unset("outA"), Unset("inB")}},
      {.name = "AClickLeavesAnOrdinaryPageTimer",
       .project = PageTimerProject(""),
       .events = "100 click 10 10\n",
       .trace = {PageAt(0, "A"), PageAt(300, "B")},
       .vars = {Num("clicks", 1), Num("inB", 1)}},
      {.name = "ThisPageStartsThePageAgain",
       .project = PageTimerProject("THIS_PAGE"),
       .events = "299 screenshot before.png\n301 screenshot after.png\n",
       .trace = {PageAt(0, "A")},
       .vars = {Num("inA", 2), Unset("outA")},
       .pixels = {{"before.png", 55, 35, kBlue}, {"after.png", 55, 35, kWhite}}},
      {.name = "ThisScriptRunsOnlyTheEnterScriptAgain",
       .project = PageTimerProject("THIS_SCRIPT"),
       .events = "299 screenshot before.png\n301 screenshot after.png\n",
       .trace = {PageAt(0, "A")},
       .vars = {Num("inA", 2), Unset("outA")},
       .pixels = {{"before.png", 55, 35, kBlue}, {"after.png", 55, 35, kBlue}}},
      {.name = "APageChangeDropsAPendingPageTimer",
       .project = PageTimerProject("THIS_PAGE"),
       .events = "100 click 10 40\n",
       .trace = {PageAt(0, "A"), PageAt(100, "B")},
       .vars = {Num("inA", 1), Num("outA", 1), Num("inB", 1)}},

      {.name = "ScriptTimersRunTheirObjectsOnce",
       .project = kScriptTimers,
       .events = "299 vars early.json\n",
       .trace = {PageAt(0, "A")},
       .vars = {Unset("ticks", "early.json"), Num("ticks", 1), Num("tocks", 1), Num("local", 1), Num("other", 1)}},
      {.name = "OnlyMasterScriptTimersOutliveAPageChange",
       .project = kScriptTimers,
       .events = "100 click 10 10\n299 vars early.json\n",
       .trace = {PageAt(0, "A"), PageAt(100, "B")},
       .vars = {Unset("tocks", "early.json"), Num("ticks", 1), Num("tocks", 1), Unset("local"), Unset("other")}},
      {.name = "ThePageCommandStopsEveryScriptTimer",
       .project = kScriptTimers,
       .events = "100 click 60 10\n",
       .trace = {PageAt(0, "A"), PageAt(100, "B")},
       .vars = {Unset("ticks"), Unset("tocks"), Unset("local"), Unset("other")}},

      {.name = "AnimationFramesLastTheirOwnDelays",
       .project = AnimationProject(1),
       .events = "49 screenshot 49.png\n51 screenshot 51.png\n149 screenshot 149.png\n151 screenshot 151.png\n"
                 "174 screenshot 174.png\n176 screenshot 176.png\n224 screenshot 224.png\n226 screenshot 226.png\n",
       .trace = {PageAt(0, "A")},
       .vars = {Unset("ended")},
       .pixels = {{"49.png", 1, 1, kRed}, {"51.png", 1, 1, kGreen}, {"149.png", 1, 1, kGreen},
                  {"151.png", 1, 1, kBlue}, {"174.png", 1, 1, kBlue}, {"176.png", 1, 1, kRed},
                  {"224.png", 1, 1, kRed}, {"226.png", 1, 1, kGreen}},
       .args = {"--run-for", "300"},
       .files = {{"spin.gif", ThreeFrames()}}},
      {.name = "AnAnimationThatDoesNotLoopHidesAndRunsItsScriptAtTheEnd",
       .project = AnimationProject(0),
       .events = "174 screenshot 174.png\n174 vars 174.json\n176 screenshot 176.png\n",
       .trace = {PageAt(0, "A")},
       .vars = {Unset("ended", "174.json"), Num("ended", 1)},
       .pixels = {{"174.png", 1, 1, kBlue}, {"176.png", 1, 1, kWhite}, {"", 1, 1, kWhite}},
       .args = {"--run-for", "600"},
       .files = {{"spin.gif", ThreeFrames()}}},

      // Tab goes through the boxes in drawing order and back to the first, selecting
      // all of the box it reaches, so typing replaces the text.
      {.name = "EditBoxesFilterTheirInputAndFollowTab",
       .project = kEditBoxes,
       .events = kBoxEvents,
       .trace = {PageAt(0, "One")},
       .vars = {Text("num$", "12-35", "num.json"), Num("num", 12, "num.json"), Text("num$", "9"), Num("num", 9),
                Text("pw$", "abc"), Text("name$", "x"), Num("changes", 1), Text("stars$", "***")}},

      {.name = "KeyScriptsAnswerTheirNameWithExactlyTheirModifiers",
       .project = kKeyBindings,
       .events = kKeyEvents,
       .trace = {PageAt(0, "A")},
       .vars = {Text("log$", "f5 sc-f5 sc-f5 alt-a c-enter s-f6 right right ")}},
      KeyStorm(),

      {.name = "MoveToArrivesExactlyAtItsTarget",
       .project = kMoveTo,
       .events = "30 screenshot midway.png\n",
       // Seven steps of 6 ms from the enter script, which waits 10 ms for the window.
       .trace = {PageAt(0, "A"), BoxAt(10, "Demo", "start"), BoxAt(52, "Demo", "arrived")},
       .vars = {Num("x", 37), Num("y", 11), Num("w", 10), Num("shown", 1)},
       .pixels = {{"midway.png", 85, 7, kWhite}, {"midway.png", 37, 11, kWhite}, {"", 37, 11, kRed},
                  {"", 36, 11, kWhite}, {"", 37, 10, kWhite}, {"", 85, 7, kWhite}},
       .args = {"--run-for", "300"}},
      {.name = "MessageExTimesOutWithoutAnAnswer",
       .project = kMessageEx,
       .trace = {PageAt(0, "A"), BoxAt(0, "Q", "Proceed?"), BoxAt(3000, "Demo", "after")},
       .vars = {Num("got", -1), Num("CBK_MsgEx", -1)},
       .args = {"--run-for", "5000"}},
      {.name = "MessageExTakesTheAnswerGivenWhileItIsOpen",
       .project = kMessageEx,
       .events = "1000 answer button no\n",
       .trace = {PageAt(0, "A"), BoxAt(0, "Q", "Proceed?"), BoxAt(1000, "Demo", "after")},
       .vars = {Num("got", 7), Num("CBK_MsgEx", 7)},
       .args = {"--run-for", "5000"}},

      {.name = "ClickActionsLaunchAddressesFoldersProgramsAndPlayers",
       .project = kLaunches,
       .events = "100 click 10 10\n200 click 60 10\n300 click 110 10\n400 click 160 10\n500 click 10 40\n"
                 "600 click 60 40\n",
       .trace = {PageAt(0, "A"), LaunchAt(100, 3, "http://example.org/a?b=1", ""),
                 LaunchAt(200, 3, "mailto:someone@example.org", "x"), LaunchAt(300, 2, "<SrcDir>\\data", ""),
                 LaunchAt(400, 1, "notepad.exe", "a.txt"), LaunchAt(500, 5, "other.ksd", "NEW_WINDOW,Two"),
                 LaunchAt(600, 4, "<SrcDir>\\sheet.xls", "")},
       .vars = {Num("web", 1), Num("CBK_ReturnVal", 0)}},
      {.name = "WindowFunctionsReadThePointerTheButtonsAndTheWindow",
       .project = kWindowFunctions,
       .events = "100 move 20 15\n110 down 25 17\n120 up 26 18\n200 move 3 70\n210 key W\n",
       .trace = {PageAt(0, "A")},
       .vars = {Num("downX", 25), Num("downY", 17), Num("downL", 1), Num("upL", 0), Num("upX", 26), Num("cw", 120),
                Num("ch", 80), Num("sw", 1024), Num("mx", 0), Num("bits", 32), Num("mx2", 3)}},

      // After pointer positions at the ends of the integer range the router still works.
      {.name = "PointerEventsFarOutsideThePageChangeNothing",
       .project = kPointerWork,
       .events = kAbsurdEvents,
       .trace = {PageAt(0, "A")},
       .vars = {Num("clicks", 1), Text("e$", "ok")}},
      {.name = "AnExitScriptMayChangeThePageItselfOnce",
       .project = ExitScriptProject(false),
       .events = "100 click 10 10\n",
       // The way out of A was chosen before its exit script ran: B is where it ends.
       .trace = {PageAt(0, "A"), PageAt(100, "C"), PageAt(100, "B")},
       .vars = {Num("outA", 2), Num("afterA", 2), Num("inC", 1), Num("inB", 1)}},
      // Each exit script leaves A again from inside, until the 50th nested run is
      // refused; C's enter script, one level deeper, is refused there too.
      {.name = "AnExitScriptThatAlwaysChangesThePageEndsAtTheNestingLimit",
       .project = ExitScriptProject(true),
       .events = "100 click 10 10\n",
       .trace = {PageAt(0, "A"), BoxAt(100, "ksxplayer", kTooDeep), PageAt(100, "C"),
                 BoxAt(100, "ksxplayer", kTooDeep), PageAt(100, "B")},
       .vars = {Num("outA", 49), Num("afterA", 49), Num("inC", 48), Num("inB", 1)}},
      // Rows are about 14 pixels high from the list's top at 10: y 14 is row 1, y 30 row 2.
      {.name = "AListBoxTakesClicksKeysAndDoubleClicks",
       .project = kListBox,
       .events = "100 click 60 14\n200 key Down\n300 key Down\n400 dblclick 60 30\n500 screenshot list.png\n",
       .trace = {PageAt(0, "A")},
       .vars = {Num("picks", 4), Num("doubles", 1), Text("sel$", "b;"), Num("count", 1)},
       .pixels = {{"list.png", 5, 5, kWhite}, {"list.png", 150, 100, kBlue}}},
  };
}

// ---- Running ----

std::optional<Json> ReadJson(const fs::path& path) {
  // A file that holds no valid JSON gives no value instead of an exception, so Execute reports it
  // as a single failed check.
  try {
    return Json::parse(ReadTextFile(path));
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The pixel as 0xRRGGBB; none without the picture or outside it.
std::optional<uint32_t> PixelOf(const std::optional<test::RgbPicture>& picture, int32_t x, int32_t y) {
  // Negative coordinates are rejected before the unsigned casts, which would otherwise turn them
  // into huge values that pass nothing but are misleading.
  if (!picture || x < 0 || y < 0 || uint32_t(x) >= picture->width || uint32_t(y) >= picture->height)
    return std::nullopt;
  // Rows are stored packed as three bytes per pixel in R, G, B order with no padding. For a
  // 200-wide picture, pixel 170,70 starts at (70 × 200 + 170) × 3 = 42510.
  const uint8_t* p = &picture->rgb[(size_t(y) * picture->width + size_t(x)) * 3];
  // Red goes to the high byte, matching the 0xRRGGBB constants.
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Linear search of the array of variable objects; the first entry whose "name" matches wins. The
// pointer refers into vars and is valid only while that Json lives.
const Json* FindVariable(const Json& vars, const std::string& name) {
  for (const Json& v : vars)
    if (v.value("name", "") == name) return &v;
  return nullptr;
}

// Runs the player as the row says and checks its outputs; returns the run's folder.
fs::path Execute(const Run& run) {
  // Every run gets its own folder, and all the relative file names below are resolved inside it.
  const fs::path dir = test::ScratchFolder("interaction");
  // Extra files such as spin.gif are written before the document and the player run, as the Run
  // field requires.
  for (const auto& [name, bytes] : run.files) EXPECT_TRUE(WriteBinaryFile(dir / name, bytes));
  test::WriteDocument(dir / "doc.ksd", run.project, dir);
  // The events text is written as raw bytes, so line endings reach the player exactly as they
  // appear in the row.
  EXPECT_TRUE(WriteBinaryFile(dir / "events.txt", std::vector<uint8_t>(run.events.begin(), run.events.end())));
  // Fixed outputs: trace.jsonl, vars.json and end.png are the files the empty names in VarCheck
  // and PixelCheck stand for. The paths are relative, and the player is given dir as its folder.
  std::vector<std::string> args = {"--headless", "--events", "events.txt", "--trace", "trace.jsonl",
                                   "--vars", "vars.json", "--screenshot", "end.png"};
  // Row arguments come after the fixed flags and before the document, which is always last.
  args.insert(args.end(), run.args.begin(), run.args.end());
  args.push_back("doc.ksd");
  const test::ProgramRun result = test::Player(args, dir);
  // The error text is attached so a failing exit code shows why.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The trace is checked before variables and pixels, and a mismatch here does not stop the later
  // checks.
  EXPECT_EQ(Lines(ReadTextFile(dir / "trace.jsonl")), run.trace);

  for (const VarCheck& check : run.vars) {
    const std::string file = check.file.empty() ? "vars.json" : check.file;
    // The file is read again for each check, so checks in one row may name different files in any
    // order.
    const std::optional<Json> vars = ReadJson(dir / file);
    if (!vars) {
      ADD_FAILURE() << "no variables in " << file;
      continue;
    }
    const Json* v = FindVariable(*vars, check.name);
    // Absence check: a variable found in that file fails, and its JSON is printed.
    if (!check.number && !check.text) {
      EXPECT_EQ(v, nullptr) << check.name << " in " << file << ": " << (v ? v->dump() : "");
    } else if (!v) {
      ADD_FAILURE() << "no " << check.name << " in " << file;
    } else {
      // Both fields are read from every found variable, even when the check tests only one of
      // them.
      const double number = (*v)["number"].get<double>();
      // The stored text is UTF-8 and is converted to ANSI before comparison, so expected strings
      // are written in ANSI form.
      const std::string text = Utf8ToAnsi((*v)["text"].get<std::string>());
      // value_or substitutes the value just read, which makes the comparison trivially true for a
      // field the check does not set.
      EXPECT_EQ(number, check.number.value_or(number)) << check.name << " in " << file;
      EXPECT_EQ(text, check.text.value_or(text)) << check.name << " in " << file;
    }
  }

  for (const PixelCheck& check : run.pixels) {
    const std::string shot = check.shot.empty() ? "end.png" : check.shot;
    // A missing or unreadable screenshot gives no picture, so PixelOf gives no value and the
    // comparison fails with the file name.
    const std::optional<uint32_t> rgb = PixelOf(test::ReadPng(dir / shot), check.x, check.y);
    EXPECT_EQ(rgb, check.rgb) << shot << " at " << check.x << "," << check.y;
  }
  // The folder is returned so a test can inspect more of the run's files, as the password test
  // does with boxes.png.
  return dir;
}

// Lets the test framework print a row by its name instead of dumping its bytes.
void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

class InteractionRun : public ::testing::TestWithParam<Run> {};

TEST_P(InteractionRun, TraceVariablesAndPixels) { Execute(GetParam()); }

// The name generator uses each row's name, which is why the names in Runs must be unique and use
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(Headless, InteractionRun, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<Run>& info) { return info.param.name; });

// The password box shows its text as the other box shows "***": same pixels.
TEST(InteractionRuns, APasswordBoxShowsOneStarACharacter) {
  // Only exit status and trace are checked here; the same events as the edit-box run produce
  // boxes.png at 500.
  const fs::path dir = Execute(
      {.name = "PasswordLook", .project = kEditBoxes, .events = kBoxEvents, .trace = {PageAt(0, "One")}});
  const std::optional<test::RgbPicture> shot = test::ReadPng(dir / "boxes.png");
  int inked = 0;
  // Secret covers x 10 to 90 and y 40 to 60, and Stars sits on the same rows 100 pixels to the
  // right. Equal pixels at every offset mean "abc" is drawn as the same three stars as the literal
  // "***".
  for (int32_t y = 40; y < 60; ++y) {
    for (int32_t x = 10; x < 90; ++x) {
      const std::optional<uint32_t> secret = PixelOf(shot, x, y);
      // An assertion stops the test at the first missing pixel or mismatch instead of reporting
      // thousands of them.
      ASSERT_TRUE(secret);
      ASSERT_EQ(secret, PixelOf(shot, x + 100, y)) << x << "," << y;
      // Counts pixels that are not white, the page background in these documents.
      inked += *secret != kWhite;
    }
  }
  // Two empty boxes would also compare equal, so some ink is required before the match means
  // anything.
  EXPECT_GT(inked, 20) << "the boxes show something";
}

}  // namespace
}  // namespace ksx
