/*
 * Turns the text of an events file into a list of scheduled events, or into the error of its first
 * bad line. ParseEvents splits the text into lines, skips comments and blank lines, and hands each
 * other line to a LineParser. Its parse reads the time and the action word, then calls one helper
 * per family of actions (point, key, answer, file, shotWindow), which all fill the same
 * ScheduledEvent. Each helper consumes words from the parser's `rest` view and reports a failure
 * through fail, which stores the message and returns false so that callers can return its result
 * directly. Any failure, or a time earlier than the previous event's, discards every event parsed
 * so far.
 */
#include "platform/headless/events_file.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "base/ansi.h"
#include "platform/input_event.h"

namespace ksx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// The next blank-separated word; `rest` keeps what follows it, blanks included.
std::string_view NextWord(std::string_view& rest) {
  // For "  10 20" the word is "10" and rest becomes " 20"; an all-blank rest gives an empty word,
  // which callers treat as a missing argument.
  rest = SkipBlanks(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// The rest of the line after the one blank that separates it from the action.
std::string_view RestOfLine(std::string_view rest) {
  // Only one blank is dropped and any further blanks are kept: for "type   hi" the typed text is "
  // hi".
  if (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  return rest;
}

template <typename T>
bool ParseInt(std::string_view word, T& out) {
  // from_chars reads into T, so a value out of T's range fails, and so does trailing text such as
  // "12ms", because the end must reach the end of the word; an empty word fails before the call.
  if (word.empty()) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

std::string Lower(std::string_view s) { return AnsiLower(s); }

struct LineParser {
  std::string_view rest;
  std::string error;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }
  // Blanks after the last argument are allowed; anything else there makes the callers fail.
  bool atEnd() const { return SkipBlanks(rest).empty(); }

  bool point(ScheduledEvent& e) {
    std::string_view xs = NextWord(rest), ys = NextWord(rest);
    if (!ParseInt(xs, e.x) || !ParseInt(ys, e.y)) return fail("expected two whole numbers X Y");
    if (!atEnd()) return fail("unexpected text after X Y");
    return true;
  }

  bool key(ScheduledEvent& e) {
    std::string_view spec = NextWord(rest);
    if (spec.empty()) return fail("expected a key name");
    if (!atEnd()) return fail("unexpected text after the key name");
    // Each part ending in '+' is a modifier, matched without regard to case and ORed into
    // modifiers; for "Ctrl+Shift+F5" the loop sets kModCtrl, then kModShift, and leaves "F5" for
    // KeyCodeFromName.
    for (;;) {
      size_t plus = spec.find('+');
      if (plus == std::string_view::npos) break;
      std::string prefix = Lower(spec.substr(0, plus));
      if (prefix == "shift") {
        e.modifiers |= kModShift;
      } else if (prefix == "ctrl") {
        e.modifiers |= kModCtrl;
      } else if (prefix == "alt") {
        e.modifiers |= kModAlt;
      } else {
        return fail("unknown key prefix '" + std::string(spec.substr(0, plus)) + "'");
      }
      spec.remove_prefix(plus + 1);
    }
    std::optional<int32_t> code = KeyCodeFromName(spec);
    if (!code) return fail("unknown key name '" + std::string(spec) + "'");
    e.key = *code;
    return true;
  }

  // "R,G,B", each 0 to 255, written back without blanks.
  bool color(std::string_view value, std::string& out) {
    // Each item is trimmed before parsing, so "10, 20 ,30" is written as "10,20,30" with parts 3.
    int parts = 0;
    for (;;) {
      size_t comma = value.find(',');
      int component = 0;
      std::string_view item = Trim(value.substr(0, comma));
      if (!ParseInt(item, component) || component < 0 || component > 255) break;
      out += (parts++ ? "," : "") + std::to_string(component);
      // The last item decides the count: "1,2" and "1,2,3,4" fail here, while a bad or
      // out-of-range item such as "300" leaves the loop for the other message.
      if (comma == std::string_view::npos) return parts == 3 || fail("expected a colour R,G,B");
      value.remove_prefix(comma + 1);
    }
    return fail("expected a colour R,G,B with values 0 to 255");
  }

  bool answer(ScheduledEvent& e) {
    // Only the kind word is consumed here; value is a copy of what follows, used by the free-text
    // kinds, while button and editor read a further word from rest instead.
    std::string kind = Lower(NextWord(rest));
    std::string_view value = RestOfLine(rest);
    if (kind == "file" || kind == "folder") {
      e.answerKind = kind == "file" ? AnswerKind::File : AnswerKind::Folder;
      // Free text is trimmed and converted from UTF-8; an empty value is kept, and the dialog then
      // treats it as a cancel.
      e.text = Utf8ToAnsi(Trim(value));
    } else if (kind == "color") {
      e.answerKind = AnswerKind::Color;
      if (!color(value, e.text)) return false;
    } else if (kind == "font") {
      e.answerKind = AnswerKind::Font;
      e.text = Utf8ToAnsi(Trim(value));
    } else if (kind == "button") {
      e.answerKind = AnswerKind::Button;
      std::string button = Lower(NextWord(rest));
      static constexpr std::string_view kButtons[] = {"ok",    "cancel", "yes",      "no",      "abort",
                                                      "retry", "ignore", "tryagain", "continue"};
      // Only names that HeadlessDialogs can map are accepted; a box that lacks the named button
      // still takes its default there.
      if (std::find(std::begin(kButtons), std::end(kButtons), button) == std::end(kButtons)) {
        return fail("expected a button: ok, cancel, yes, no, abort, retry, ignore, tryagain or continue");
      }
      if (!atEnd()) return fail("unexpected text after the button");
      e.text = button;
    } else if (kind == "printer" || kind == "password") {
      e.answerKind = kind == "printer" ? AnswerKind::Printer : AnswerKind::Password;
      e.text = Utf8ToAnsi(Trim(value));
    } else if (kind == "editor") {
      e.answerKind = AnswerKind::Editor;
      e.text = Lower(NextWord(rest));
      if (e.text != "ok" && e.text != "cancel") return fail("expected ok or cancel");
      if (!atEnd()) return fail("unexpected text after the answer");
    } else {
      return fail("unknown answer kind '" + kind + "' (file, folder, color, font, button, printer, password, editor)");
    }
    return true;
  }

  bool file(ScheduledEvent& e) {
    std::string_view name = Trim(RestOfLine(rest));
    if (name.empty()) return fail("expected a file name");
    e.text = std::string(name);
    return true;
  }

  // A last word naming another window of the player takes it off the file name.
  bool shotWindow(ScheduledEvent& e) {
    // For "shot.png viewer" the last word sets window to Viewer and leaves "shot.png"; for "my
    // shot.png" the last word names no window and the text stays whole.
    static constexpr std::pair<std::string_view, ShotWindow> kWindows[] = {{"backdrop", ShotWindow::Backdrop},
                                                                           {"viewer", ShotWindow::Viewer}};
    // With no blank the whole text is the file name, so a lone "viewer" writes a client-area shot
    // to a file of that name.
    const size_t blank = e.text.find_last_of(" \t");
    if (blank == std::string::npos) return true;
    const std::string last = Lower(e.text.substr(blank + 1));
    for (const auto& [name, window] : kWindows) {
      if (last != name) continue;
      e.window = window;
      e.text = std::string(Trim(std::string_view(e.text).substr(0, blank)));
    }
    return true;
  }

  bool parse(ScheduledEvent& e) {
    std::string_view timeWord = NextWord(rest);
    // The time must come first and be non-negative; whether it follows the previous line's time is
    // checked by ParseEvents.
    if (!ParseInt(timeWord, e.time) || e.time < 0) return fail("expected the time in ms first");
    // Actions match without regard to case; a missing action is an empty string and reaches the
    // message at the end of parse.
    std::string action = Lower(NextWord(rest));
    static constexpr std::pair<std::string_view, EventAction> kPointer[] = {
        {"move", EventAction::Move},          {"down", EventAction::Down},
        {"up", EventAction::Up},              {"click", EventAction::Click},
        {"dblclick", EventAction::DoubleClick}, {"rdown", EventAction::RightDown},
        {"rup", EventAction::RightUp},
    };
    for (const auto& [name, kind] : kPointer) {
      if (action == name) {
        e.action = kind;
        return point(e);
      }
    }
    if (action == "key" || action == "hold" || action == "release") {
      e.action = action == "key" ? EventAction::Key : action == "hold" ? EventAction::Hold : EventAction::Release;
      return key(e);
    }
    if (action == "type") {
      e.action = EventAction::Type;
      std::string_view chars = RestOfLine(rest);
      if (chars.empty()) return fail("expected the text to type");
      e.text = Utf8ToAnsi(chars);
      return true;
    }
    if (action == "close") {
      e.action = EventAction::Close;
      return atEnd() || fail("unexpected text after close");
    }
    if (action == "answer") {
      e.action = EventAction::Answer;
      return answer(e);
    }
    if (action == "vars") {
      e.action = EventAction::Vars;
      return file(e);
    }
    if (action == "screenshot") {
      e.action = EventAction::Screenshot;
      // file runs first so that shotWindow can split the window name off the text it stored.
      return file(e) && shotWindow(e);
    }
    if (action.empty()) return fail("expected an action after the time");
    return fail("unknown action '" + action + "'");
  }
};

}  // namespace

ParsedEvents ParseEvents(std::string_view text) {
  ParsedEvents result;
  int32_t lineNumber = 0;
  // Lines end at '\n' with an optional '\r' before it, and a last line without a newline is still
  // read; lineNumber also counts the skipped blank and '#' lines, so messages point at the right
  // line of the file.
  while (!text.empty()) {
    ++lineNumber;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = SkipBlanks(line);
    if (content.empty() || content.front() == '#') continue;

    ScheduledEvent e;
    e.line = lineNumber;
    LineParser parser{content, {}};
    std::string error;
    if (!parser.parse(e)) {
      error = parser.error;
    } else if (!result.events.empty() && e.time < result.events.back().time) {
      error = "time " + std::to_string(e.time) + " is earlier than the line before";
    }
    if (!error.empty()) {
      // Events parsed before the bad line are dropped, so a caller never runs a partly read file.
      result.events.clear();
      result.error = EventsError{lineNumber, "line " + std::to_string(lineNumber) + ": " + error};
      return result;
    }
    result.events.push_back(std::move(e));
  }
  return result;
}

}  // namespace ksx
