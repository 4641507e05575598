/*
 * Tests for the headless events file parser. ParseEvents turns lines of "time action arguments"
 * into ScheduledEvent records, or into one error that names its line. KeyNameFromCode and
 * KeyCodeFromName map key names to codes and back. Table-driven cases cover pointer actions, keys
 * with modifier prefixes, text-carrying actions, comments and blank lines, malformed lines and
 * time order, with ParseOne as the shared single-line helper.
 */
#include "platform/headless/events_file.h"

#include <gtest/gtest.h>

#include "platform/input_event.h"

namespace ksx {
namespace {

// Expects exactly one event and no error; on failure it returns a default ScheduledEvent so the
// caller's field checks still run and report the line, instead of indexing an empty vector.
ScheduledEvent ParseOne(const std::string& line) {
  ParsedEvents parsed = ParseEvents(line);
  // The streamed message is only evaluated when the expectation fails, that is when error holds a
  // value, so the dereference never meets an empty optional.
  EXPECT_FALSE(parsed.error) << line << ": " << parsed.error->message;
  EXPECT_EQ(parsed.events.size(), 1u) << line;
  return parsed.events.empty() ? ScheduledEvent{} : parsed.events[0];
}

TEST(EventsFile, PointerActions) {
  struct Case {
    const char* line;
    EventAction action;
    int32_t x, y;
  };
  // The last case shows that leading blanks, tabs, runs of spaces and an upper-case action name
  // are all accepted.
  const Case cases[] = {
      {"0 move 10 20", EventAction::Move, 10, 20},
      {"5 down 1 2", EventAction::Down, 1, 2},
      {"5 up 3 4", EventAction::Up, 3, 4},
      {"100 click 640 480", EventAction::Click, 640, 480},
      {"100 dblclick 7 8", EventAction::DoubleClick, 7, 8},
      {"100 rdown -5 9", EventAction::RightDown, -5, 9},
      {"  100\tRUP  0   0  ", EventAction::RightUp, 0, 0},
  };
  for (const Case& c : cases) {
    ScheduledEvent e = ParseOne(c.line);
    EXPECT_EQ(e.action, c.action) << c.line;
    EXPECT_EQ(e.x, c.x) << c.line;
    EXPECT_EQ(e.y, c.y) << c.line;
  }
}

TEST(EventsFile, KeysWithPrefixes) {
  struct Case {
    const char* line;
    EventAction action;
    int32_t key;
    uint32_t modifiers;
  };
  // Letters come back upper case ("z" gives 'Z'); F4 is checked as kF1 + 3, so function key codes
  // are consecutive; modifier prefixes may come in any order and combine by OR.
  const Case cases[] = {
      {"1 key A", EventAction::Key, 'A', 0},
      {"1 key z", EventAction::Key, 'Z', 0},
      {"1 key 7", EventAction::Key, '7', 0},
      {"1 key F1", EventAction::Key, vk::kF1, 0},
      {"1 key F12", EventAction::Key, vk::kF12, 0},
      {"1 key ENTER", EventAction::Key, vk::kReturn, 0},
      {"1 key ESC", EventAction::Key, vk::kEscape, 0},
      {"1 key TAB", EventAction::Key, vk::kTab, 0},
      {"1 key SPACE", EventAction::Key, vk::kSpace, 0},
      {"1 key BACK", EventAction::Key, vk::kBack, 0},
      {"1 key DELETE", EventAction::Key, vk::kDelete, 0},
      {"1 key INSERT", EventAction::Key, vk::kInsert, 0},
      {"1 key HOME", EventAction::Key, vk::kHome, 0},
      {"1 key END", EventAction::Key, vk::kEnd, 0},
      {"1 key PAGEUP", EventAction::Key, vk::kPrior, 0},
      {"1 key PAGEDOWN", EventAction::Key, vk::kNext, 0},
      {"1 key LEFT", EventAction::Key, vk::kLeft, 0},
      {"1 key RIGHT", EventAction::Key, vk::kRight, 0},
      {"1 key UP", EventAction::Key, vk::kUp, 0},
      {"1 key DOWN", EventAction::Key, vk::kDown, 0},
      {"1 key shift+TAB", EventAction::Key, vk::kTab, kModShift},
      {"1 key ctrl+alt+DELETE", EventAction::Key, vk::kDelete, kModCtrl | kModAlt},
      {"1 key alt+shift+ctrl+F4", EventAction::Key, vk::kF1 + 3, kModShift | kModCtrl | kModAlt},
      {"2 hold LEFT", EventAction::Hold, vk::kLeft, 0},
      {"3 release LEFT", EventAction::Release, vk::kLeft, 0},
  };
  for (const Case& c : cases) {
    ScheduledEvent e = ParseOne(c.line);
    EXPECT_EQ(e.action, c.action) << c.line;
    EXPECT_EQ(e.key, c.key) << c.line;
    EXPECT_EQ(e.modifiers, c.modifiers) << c.line;
  }
}

TEST(EventsFile, TextsAnswersAndFiles) {
  struct Case {
    const char* line;
    EventAction action;
    std::string text;
    AnswerKind kind = AnswerKind::Button;
  };
  // Text actions keep everything after the one separator blank, including further blanks and '#'.
  // Type turns UTF-8 into Windows-1252 (é to 0xE9, € to 0x80); colour answers lose their blanks,
  // button and editor answers are lower-cased, and file, printer and password answers stay as
  // written.
  const Case cases[] = {
      {"1 type hello world", EventAction::Type, "hello world"},
      {"1 type  two leading blanks kept after the separator ", EventAction::Type,
       " two leading blanks kept after the separator "},
      {"1 type caf\xC3\xA9 \xE2\x82\xAC", EventAction::Type, "caf\xE9 \x80"},  // UTF-8 in, Windows-1252 out
      {"1 type # not a comment", EventAction::Type, "# not a comment"},
      {"1 close", EventAction::Close, ""},
      {"1 answer file /tmp/my file.txt", EventAction::Answer, "/tmp/my file.txt", AnswerKind::File},
      {"1 answer file", EventAction::Answer, "", AnswerKind::File},
      {"1 answer folder /tmp", EventAction::Answer, "/tmp", AnswerKind::Folder},
      {"1 answer color 255, 0 ,10", EventAction::Answer, "255,0,10", AnswerKind::Color},
      {"1 answer font Arial,12,700", EventAction::Answer, "Arial,12,700", AnswerKind::Font},
      {"1 answer button Yes", EventAction::Answer, "yes", AnswerKind::Button},
      {"1 answer button cancel", EventAction::Answer, "cancel", AnswerKind::Button},
      {"1 answer button TryAgain", EventAction::Answer, "tryagain", AnswerKind::Button},
      {"1 answer printer Office Laser", EventAction::Answer, "Office Laser", AnswerKind::Printer},
      {"1 answer printer file", EventAction::Answer, "file", AnswerKind::Printer},
      {"1 answer editor OK", EventAction::Answer, "ok", AnswerKind::Editor},
      {"1 answer password me:pa:ss", EventAction::Answer, "me:pa:ss", AnswerKind::Password},
      {"1 answer password", EventAction::Answer, "", AnswerKind::Password},
      {"1 screenshot out/shot 1.png", EventAction::Screenshot, "out/shot 1.png"},
      {"1 screenshot out/shot 2.png Viewer", EventAction::Screenshot, "out/shot 2.png"},
      {"1 screenshot back.png backdrop", EventAction::Screenshot, "back.png"},
      {"1 screenshot viewer", EventAction::Screenshot, "viewer"},
      {"1 vars /tmp/v.json", EventAction::Vars, "/tmp/v.json"},
  };
  for (const Case& c : cases) {
    ScheduledEvent e = ParseOne(c.line);
    EXPECT_EQ(e.action, c.action) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
    // answerKind is only checked for Answer lines, since the table's default kind means nothing
    // for other actions.
    if (c.action == EventAction::Answer) {
      EXPECT_EQ(e.answerKind, c.kind) << c.line;
    }
    // The expected window comes from the line's last word: "Viewer" or "backdrop" pick those
    // windows, and anything else, including a file named "viewer" in lower case, means Client;
    // non-screenshot events must report Client too.
    const std::string_view line = c.line;
    const ShotWindow window = line.ends_with("Viewer")     ? ShotWindow::Viewer
                              : line.ends_with("backdrop") ? ShotWindow::Backdrop
                                                             : ShotWindow::Client;
    EXPECT_EQ(e.window, window) << c.line;
  }
}

TEST(EventsFile, CommentsBlankLinesOrderAndLineNumbers) {
  ParsedEvents parsed = ParseEvents(
      "# a comment\r\n"
      "\n"
      "   \t\n"
      "0 move 1 1\r\n"
      "  # indented comment\n"
      "10 click 2 2\n"
      "10 key A\n"
      "2500 close");
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.events.size(), 4u);
  EXPECT_EQ(parsed.events[0].line, 4);
  EXPECT_EQ(parsed.events[1].time, 10);
  // Times need only be non-decreasing: two events at 10 are both accepted.
  EXPECT_EQ(parsed.events[2].time, 10);  // equal times keep file order
  EXPECT_EQ(parsed.events[3].time, 2500);
  EXPECT_EQ(parsed.events[3].line, 8);
  // An empty file is valid: no events and no error.
  EXPECT_TRUE(ParseEvents("").events.empty());
  EXPECT_FALSE(ParseEvents("").error);
}

TEST(EventsFile, MalformedLinesNameTheirLine) {
  struct Case {
    const char* line;
    const char* mentions;
  };
  // Each bad line is paired with a fragment its message must contain; extra words after a complete
  // action are refused, and times and coordinates must be whole numbers that fit.
  const Case cases[] = {
      {"move 1 2", "time"},
      {"-5 move 1 2", "time"},
      {"1.5 move 1 2", "time"},
      {"99999999999999999999 close", "time"},
      {"10", "action"},
      {"10 jump 1 2", "unknown action 'jump'"},
      {"10 move 1", "X Y"},
      {"10 move a b", "X Y"},
      {"10 click 1 2 3", "after X Y"},
      {"10 move 99999999999 0", "X Y"},
      {"10 key", "key name"},
      {"10 key F13", "unknown key name 'F13'"},
      {"10 key shift+", "unknown key name ''"},
      {"10 key meta+A", "unknown key prefix 'meta'"},
      {"10 key A B", "after the key name"},
      {"10 hold", "key name"},
      {"10 type", "text to type"},
      {"10 close now", "after close"},
      {"10 answer", "answer kind"},
      {"10 answer sound on", "unknown answer kind 'sound'"},
      {"10 answer editor maybe", "ok or cancel"},
      {"10 answer editor ok now", "after the answer"},
      {"10 answer button maybe", "button"},
      {"10 answer button", "button"},
      {"10 answer button ok cancel", "after the button"},
      {"10 answer color 1,2", "R,G,B"},
      {"10 answer color 1,2,256", "R,G,B"},
      {"10 answer color 1,2,3,4", "R,G,B"},
      {"10 answer color red", "R,G,B"},
      {"10 screenshot", "file name"},
      {"10 vars   ", "file name"},
  };
  for (const Case& c : cases) {
    ParsedEvents parsed = ParseEvents(std::string("0 move 0 0\n# comment\n") + c.line + "\n20 close\n");
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->line, 3) << c.line;
    EXPECT_TRUE(parsed.error->message.starts_with("line 3: ")) << parsed.error->message;
    EXPECT_NE(parsed.error->message.find(c.mentions), std::string::npos) << parsed.error->message;
    EXPECT_TRUE(parsed.events.empty()) << c.line;
  }
}

TEST(EventsFile, LinesOutOfTimeOrderAreRefused) {
  ParsedEvents parsed = ParseEvents("100 click 1 1\n50 click 2 2\n");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->line, 2);
  EXPECT_NE(parsed.error->message.find("earlier"), std::string::npos);
}

TEST(EventsFile, KeyNamesRoundTrip) {
  // Each code below 256 that has a name must map back to itself; codes without a name, such as
  // kShift, give an empty string and are skipped.
  for (int32_t code = 0; code < 256; ++code) {
    std::string name = KeyNameFromCode(code);
    if (name.empty()) continue;
    EXPECT_EQ(KeyCodeFromName(name), code) << name;
  }
  EXPECT_EQ(KeyNameFromCode(vk::kReturn), "ENTER");
  EXPECT_EQ(KeyNameFromCode(vk::kF1 + 9), "F10");
  EXPECT_EQ(KeyNameFromCode(vk::kShift), "");
  EXPECT_FALSE(KeyCodeFromName("F0"));
  EXPECT_FALSE(KeyCodeFromName("AB"));
  EXPECT_FALSE(KeyCodeFromName(""));
}

}  // namespace
}  // namespace ksx
