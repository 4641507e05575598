/*
 * Answers MCI-style command strings by driving MediaEngine streams, one stream per open device
 * alias. send, sendTo and open split the text into a Command, and run dispatches on its verb. It
 * goes to a device-less handler, or to a per-device handler looked up by alias ignoring case. Each
 * handler takes the words it understands out of the Command. finish turns any leftover words into
 * an unrecognized-keyword error and reports an immediate notify. A play with notify keeps
 * notifyPending set until tick sees its stream end, or until a later command aborts or supersedes
 * it. The callbacks resolve paths, deliver notifications and pump messages during "play ... wait".
 */
#include "media/mci_layer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/ansi.h"

namespace ksx::media {

struct MciLayer::Device {
  std::string alias;
  MciDeviceType type = MciDeviceType::WaveAudio;
  std::string element;  // as the command gave it
  StreamId stream = 0;
  StreamInfo info;
  MciTimeFormat format = MciTimeFormat::Milliseconds;
  bool notifyPending = false;  // a play's notify waits for its end
  // The engine's end count when the notifying play began. tick reports only once the count has
  // grown past this, so an end reached before the play is not taken for its end.
  int64_t endsAtPlay = 0;
  bool audioOn = true;
  int32_t volume = kFullVolume;
  // Given out from nextHandle_ only to video devices; it is 0 for the rest.
  int64_t handle = 0;  // the window handle "status ... window handle" gives
  MciVideoView view;
  // True for avivideo, digitalvideo and mpegvideo.
  bool video() const { return type != MciDeviceType::WaveAudio && type != MciDeviceType::Sequencer; }
};

// One command: its verb, device name and the words after them, taken as they are read.
struct MciLayer::Command {
  std::string verb;
  std::string device;
  std::vector<std::string> words;
  bool wait = false;
  bool notify = false;

  static bool Same(std::string_view a, std::string_view b) { return AnsiEqualsIgnoreCase(a, b); }
  // Removes the first match found anywhere in the words, ignoring case. Its position is not
  // checked.
  bool flag(std::string_view word) {
    auto it = std::find_if(words.begin(), words.end(), [&](const std::string& w) { return Same(w, word); });
    if (it == words.end()) return false;
    words.erase(it);
    return true;
  }
  // The word after `key`, both taken; none when the key is absent, "" when it ends the command.
  std::optional<std::string> value(std::string_view key) {
    auto it = std::find_if(words.begin(), words.end(), [&](const std::string& w) { return Same(w, key); });
    if (it == words.end()) return std::nullopt;
    std::string v = it + 1 != words.end() ? *(it + 1) : std::string();
    // Erases the key together with its value, or only the key when the key is the last word.
    words.erase(it, it + 1 != words.end() ? it + 2 : it + 1);
    return v;
  }
  // The leading words, when they are this phrase; taken.
  bool phrase(std::initializer_list<std::string_view> p) {
    // Unlike flag and value, this matches only at the front of the remaining words.
    if (words.size() < p.size()) return false;
    size_t i = 0;
    for (std::string_view w : p)
      if (!Same(words[i++], w)) return false;
    words.erase(words.begin(), words.begin() + std::ptrdiff_t(p.size()));
    return true;
  }
};

namespace {

struct TypeRow {
  MciDeviceType type;
  std::string_view name;
  std::string_view product;
  std::string_view deviceType;  // what "capability device type" replies
};
// sysinfo lists the types in this order. The first row is Row's fallback.
constexpr std::array<TypeRow, 5> kTypes{{
    {MciDeviceType::WaveAudio, "waveaudio", "Sound", "waveaudio"},
    {MciDeviceType::Sequencer, "sequencer", "MIDI Sequencer", "sequencer"},
    {MciDeviceType::AviVideo, "avivideo", "Video for Windows", "digitalvideo"},
    {MciDeviceType::DigitalVideo, "digitalvideo", "Digital Video", "digitalvideo"},
    {MciDeviceType::MpegVideo, "mpegvideo", "MPEG Video", "digitalvideo"},
}};

const TypeRow& Row(MciDeviceType type) {
  for (const TypeRow& r : kTypes)
    if (r.type == type) return r;
  return kTypes[0];
}

std::optional<MciDeviceType> TypeNamed(std::string_view name) {
  for (const TypeRow& r : kTypes)
    if (AnsiEqualsIgnoreCase(r.name, name)) return r.type;
  return std::nullopt;
}

// The device a file opens by its extension, as the system's registry of MCI
// extensions maps them.
MciDeviceType TypeOfFile(std::string_view element) {
  // The extension includes its dot and is lower-cased, so "SONG.MID" gives ".mid" and opens the
  // sequencer. Any other extension, or none, opens mpegvideo.
  const std::string ext = AnsiLower(std::filesystem::path(std::string(element)).extension().string());
  if (ext == ".wav") return MciDeviceType::WaveAudio;
  if (ext == ".mid" || ext == ".midi" || ext == ".rmi") return MciDeviceType::Sequencer;
  if (ext == ".avi") return MciDeviceType::AviVideo;
  return MciDeviceType::MpegVideo;
}

MciReply Error(int32_t code) { return {code, {}}; }
MciReply Text(std::string text) { return {0, std::move(text)}; }
MciReply Done() { return {}; }
MciReply TrueFalse(bool v) { return Text(v ? "true" : "false"); }

std::optional<int64_t> Integer(std::string_view s) {
  int64_t v = 0;
  // The whole string must be consumed, so "12ms" or " 12" gives none. from_chars accepts a leading
  // "-" but not "+".
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Words, with double quotes around a name that holds blanks.
std::optional<std::vector<std::string>> Split(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
      ++i;
    } else if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      // An unmatched quote fails the whole command. A quote only opens a quoted word at the start
      // of a word, so in `a"b` it stays part of the word. `""` gives an empty word.
      if (close == std::string_view::npos) return std::nullopt;
      words.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n') ++end;
      words.emplace_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// *on is left unchanged when the word is neither on nor off.
bool OnOff(const std::string& w, bool* on) {
  if (AnsiEqualsIgnoreCase(w, "on")) *on = true;
  else if (AnsiEqualsIgnoreCase(w, "off")) *on = false;
  else return false;
  return true;
}

}  // namespace

std::string_view MciDeviceTypeName(MciDeviceType type) { return Row(type).name; }

MciLayer::MciLayer(MediaEngine& engine, Callbacks callbacks) : engine_(engine), callbacks_(std::move(callbacks)) {}

MciLayer::~MciLayer() { closeAll(); }

MciLayer::Device* MciLayer::find(std::string_view alias) const {
  for (const auto& d : devices_)
    if (AnsiEqualsIgnoreCase(d->alias, alias)) return d.get();
  return nullptr;
}

bool MciLayer::isOpen(std::string_view alias) const { return find(alias) != nullptr; }

std::vector<std::string> MciLayer::aliases() const {
  std::vector<std::string> out;
  for (const auto& d : devices_) out.push_back(d->alias);
  return out;
}

std::optional<MciVideoView> MciLayer::view(std::string_view alias) {
  Device* d = find(alias);
  if (!d || !d->video()) return std::nullopt;
  // The frame is fetched from the engine again on every call.
  d->view.frame = engine_.frame(d->stream);
  return d->view;
}

MciReply MciLayer::send(std::string_view text) {
  auto words = Split(text);
  if (!words) return Error(mcierr::kNoClosingQuote);
  if (words->empty()) return Error(mcierr::kUnrecognizedCommand);
  Command c;
  // Only the verb is lower-cased. The device name stays as given and is later compared ignoring
  // case.
  c.verb = AnsiLower((*words)[0]);
  if (words->size() < 2) return Error(mcierr::kMissingDeviceName);
  c.device = (*words)[1];
  c.words.assign(words->begin() + 2, words->end());
  return run(c);
}

MciReply MciLayer::sendTo(std::string_view verb, std::string_view device, std::string_view arguments) {
  auto words = Split(arguments);
  if (!words) return Error(mcierr::kNoClosingQuote);
  // The device comes in separately, so a name with blanks needs no quotes here.
  Command c{AnsiLower(verb), std::string(device), std::move(*words)};
  return run(c);
}

MciReply MciLayer::open(std::string_view element, std::string_view alias, std::string_view arguments) {
  auto words = Split(arguments);
  if (!words) return Error(mcierr::kNoClosingQuote);
  Command c{"open", std::string(element), std::move(*words)};
  // The inserted alias comes first, so doOpen's value("alias") takes it. A second "alias" in the
  // arguments is left over and fails as an unrecognized keyword.
  c.words.insert(c.words.begin(), {"alias", std::string(alias)});
  return run(c);
}

MciReply MciLayer::run(Command& c) {
  using Handler = MciReply (MciLayer::*)(Command&);
  static const std::array<std::pair<std::string_view, Handler>, 6> kVerbs{{
      {"open", &MciLayer::doOpen},      {"close", &MciLayer::doClose},  {"sysinfo", &MciLayer::doSysinfo},
      {"save", &MciLayer::refuse},      {"record", &MciLayer::refuse},  {"delete", &MciLayer::refuse},
  }};
  // The verbs of an open device.
  using DeviceHandler = MciReply (MciLayer::*)(Device&, Command&);
  static const std::array<std::pair<std::string_view, DeviceHandler>, 13> kDeviceVerbs{{
      {"play", &MciLayer::doPlay},         {"pause", &MciLayer::doPause},   {"resume", &MciLayer::doResume},
      {"stop", &MciLayer::doStop},         {"seek", &MciLayer::doSeek},     {"status", &MciLayer::doStatus},
      {"set", &MciLayer::doSet},           {"setaudio", &MciLayer::doSetAudio}, {"put", &MciLayer::doPut},
      {"where", &MciLayer::doWhere},       {"window", &MciLayer::doWindow}, {"capability", &MciLayer::doCapability},
      {"info", &MciLayer::doInfo},
  }};
  // Taken for every verb before dispatch, wherever they appear in the command.
  c.wait = c.flag("wait");
  c.notify = c.flag("notify");
  // Device-less verbs are checked first, so open, close, sysinfo and the refused verbs need no
  // open device.
  for (const auto& [verb, handler] : kVerbs)
    if (verb == c.verb) return (this->*handler)(c);
  for (const auto& [verb, handler] : kDeviceVerbs) {
    if (verb != c.verb) continue;
    Device* d = find(c.device);
    return d ? (this->*handler)(*d, c) : Error(mcierr::kInvalidDeviceName);
  }
  return Error(mcierr::kUnrecognizedCommand);
}

void MciLayer::endNotify(Device& d, int32_t code) {
  if (!d.notifyPending) return;
  // The flag is cleared before the callback runs, so commands sent from inside the callback find
  // nothing pending and it is never reported twice.
  d.notifyPending = false;
  if (callbacks_.notify) callbacks_.notify(d.alias, code);
}

void MciLayer::takeNotify(Device& d, const Command& c) {
  // A new notify request reports the pending one as superseded.
  if (c.notify) endNotify(d, kMciNotifySuperseded);
}

// Leftover words are keywords the device does not know; a notify of a command that is
// done at once is reported at once.
MciReply MciLayer::finish(Device& d, const Command& c, MciReply reply) {
  // A command with leftover words fails and sends no notify; an error reply sends none either.
  if (reply.error == 0 && !c.words.empty()) return Error(mcierr::kUnrecognizedKeyword);
  if (reply.error == 0 && c.notify) {
    takeNotify(d, c);
    if (callbacks_.notify) callbacks_.notify(d.alias, kMciNotifySuccessful);
  }
  return reply;
}

MciReply MciLayer::refuse(Command&) {
  // The player never writes media files.
  return Error(mcierr::kUnsupportedFunction);
}

MciReply MciLayer::doOpen(Command& c) {
  std::string element = c.device;
  std::optional<MciDeviceType> type;
  // "type!element" names both.
  if (const size_t bang = element.find('!'); bang != std::string::npos) {
    type = TypeNamed(element.substr(0, bang));
    if (!type) return Error(mcierr::kInvalidDeviceName);
    element = element.substr(bang + 1);
  }
  // An explicit "type" keyword overrides a type given with "!".
  if (auto named = c.value("type")) {
    type = TypeNamed(*named);
    if (!type) return Error(mcierr::kInvalidDeviceName);
  }
  // A bare device name with no type, such as "open waveaudio", is refused.
  if (!type && TypeNamed(element)) return Error(mcierr::kFilenameRequired);  // a device alone records: refused
  // The alias defaults to the element once any "type!" prefix is removed.
  const std::string alias = c.value("alias").value_or(element);
  if (alias.empty()) return Error(mcierr::kMissingParameter);
  c.flag("shareable");
  MciVideoView view;
  if (auto style = c.value("style")) view.child = AnsiEqualsIgnoreCase(*style, "child");
  // A parent that is not a number is taken as 0.
  if (auto parent = c.value("parent")) view.parent = Integer(*parent).value_or(0);
  if (!c.words.empty()) return Error(mcierr::kUnrecognizedKeyword);
  if (find(alias)) return Error(mcierr::kDuplicateAlias);
  const std::string file = callbacks_.resolvePath ? callbacks_.resolvePath(element) : element;
  std::error_code ec;
  // The error_code overload does not throw. Missing files and folders both fail here.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return Error(mcierr::kFileNotFound);
  std::optional<StreamId> stream = engine_.open(file);
  if (!stream) return Error(mcierr::kInvalidFile);
  auto d = std::make_unique<Device>();
  d->alias = alias;
  // An explicit type wins over the extension, so "type mpegvideo" on a .wav file opens a video
  // device.
  d->type = type.value_or(TypeOfFile(element));
  d->element = element;
  d->stream = *stream;
  d->info = engine_.info(*stream);
  d->handle = d->video() ? nextHandle_++ : 0;
  view.rect = Rect{0, 0, d->info.width, d->info.height};
  d->view = view;
  // The reference is taken before the move. The unique_ptr keeps the Device at the same address,
  // so the reference remains valid.
  Device& added = *d;
  devices_.push_back(std::move(d));
  return finish(added, c, Done());
}

void MciLayer::closeAll() {
  // Devices close from the newest back, and each pending notify is aborted before its stream
  // closes.
  while (!devices_.empty()) {
    Device& d = *devices_.back();
    endNotify(d, kMciNotifyAborted);
    engine_.close(d.stream);
    devices_.pop_back();
  }
}

MciReply MciLayer::doClose(Command& c) {
  if (AnsiEqualsIgnoreCase(c.device, "all")) {
    closeAll();
    return Done();
  }
  auto it = std::find_if(devices_.begin(), devices_.end(),
                         [&](const auto& d) { return AnsiEqualsIgnoreCase(d->alias, c.device); });
  if (it == devices_.end()) return Error(mcierr::kInvalidDeviceName);
  // The device is taken out of the list first, so a callback run by endNotify no longer finds it.
  std::unique_ptr<Device> d = std::move(*it);
  devices_.erase(it);
  endNotify(*d, kMciNotifyAborted);
  engine_.close(d->stream);
  if (c.notify && callbacks_.notify) callbacks_.notify(d->alias, kMciNotifySuccessful);
  return Done();
}

MciReply MciLayer::doPlay(Device& d, Command& c) {
  std::optional<double> from, to;
  if (auto v = c.value("from")) {
    // from and to are read in the device's current time format; a value that cannot be read is out
    // of range.
    from = ParseMciTime(*v, d.format, d.info);
    if (!from) return Error(mcierr::kOutOfRange);
  }
  if (auto v = c.value("to")) {
    to = ParseMciTime(*v, d.format, d.info);
    if (!to) return Error(mcierr::kOutOfRange);
  }
  const bool repeat = c.flag("repeat");
  d.view.fullScreen = c.flag("fullscreen");
  if (!c.words.empty()) return Error(mcierr::kUnrecognizedKeyword);
  const double length = double(d.info.durationMs);
  // This is checked only when the length is known. With a length of 5000 ms, "from 6000" is out of
  // range.
  if ((from && length > 0 && *from > length) || (to && length > 0 && *to > length)) return Error(mcierr::kOutOfRange);
  takeNotify(d, c);
  // When the command has notify, takeNotify has already cleared the pending one, so this aborts
  // only an earlier play's notify left without a successor.
  endNotify(d, kMciNotifyAborted);
  if (from) engine_.seek(d.stream, *from);
  // This is called on every play, so a play without "to" passes none.
  engine_.setStopAt(d.stream, to);
  engine_.setLoop(d.stream, repeat);
  if (d.video()) d.view.shown = true;
  // At the end, "play" has nothing left to play: it is done at once.
  const bool atEnd = engine_.state(d.stream) == PlayState::Ended && !from;
  if (c.notify) {
    d.notifyPending = true;
    // Recorded so that tick fires only on an end that comes after this play.
    d.endsAtPlay = engine_.endCount(d.stream);
  }
  if (atEnd) {
    endNotify(d, kMciNotifySuccessful);
    return Done();
  }
  engine_.play(d.stream);
  if (!c.wait) return Done();
  // The device may be closed by what the pump runs: it is looked up again each time.
  const std::string alias = d.alias;
  for (;;) {
    Device* waiting = find(alias);
    if (!waiting || engine_.state(waiting->stream) != PlayState::Playing) break;
    // The wait also ends early when there is no pump or the pump returns false.
    if (!callbacks_.pump || !callbacks_.pump()) break;
  }
  // Reports the end of the play just waited for, if it has come.
  tick();
  return Done();
}

MciReply MciLayer::doPause(Device& d, Command& c) {
  endNotify(d, kMciNotifyAborted);
  engine_.pause(d.stream);
  return finish(d, c, Done());
}

MciReply MciLayer::doResume(Device& d, Command& c) {
  // Only a paused device restarts; a stopped one stays stopped.
  if (engine_.state(d.stream) == PlayState::Paused) engine_.play(d.stream);
  return finish(d, c, Done());
}

MciReply MciLayer::doStop(Device& d, Command& c) {
  endNotify(d, kMciNotifyAborted);
  engine_.stop(d.stream);
  return finish(d, c, Done());
}

MciReply MciLayer::doSeek(Device& d, Command& c) {
  double target = 0;
  if (c.phrase({"to", "start"})) {
    target = 0;
  } else if (c.phrase({"to", "end"})) {
    target = double(d.info.durationMs);
  } else if (auto v = c.value("to")) {
    const auto t = ParseMciTime(*v, d.format, d.info);
    if (!t || (d.info.durationMs > 0 && *t > double(d.info.durationMs))) return Error(mcierr::kOutOfRange);
    target = *t;
  } else {
    return Error(mcierr::kMissingParameter);
  }
  endNotify(d, kMciNotifyAborted);
  // Stopping first leaves the device stopped at the target.
  engine_.stop(d.stream);
  engine_.seek(d.stream, target);
  return finish(d, c, Done());
}

MciReply MciLayer::doStatus(Device& d, Command& c) {
  const StreamInfo& i = d.info;
  auto time = [&](double ms) { return Text(FormatMciTime(ms, d.format, i)); };
  // With no "track", the item holds. "track 1" holds as well, while any other value, or one that
  // is not a number, gives out of range.
  auto track = [&]() -> bool {  // "track 1" after an item: the only track
    if (auto t = c.value("track")) return Integer(*t) == 1;
    return true;
  };
  MciReply r;
  if (c.phrase({"mode"})) {
    const PlayState s = engine_.state(d.stream);
    // Ended and stopped both read "stopped".
    r = Text(s == PlayState::Playing ? "playing" : s == PlayState::Paused ? "paused" : "stopped");
  } else if (c.phrase({"position"})) {
    r = track() ? time(engine_.positionMs(d.stream)) : Error(mcierr::kOutOfRange);
  } else if (c.phrase({"length"})) {
    r = track() ? time(double(i.durationMs)) : Error(mcierr::kOutOfRange);
  } else if (c.phrase({"start", "position"})) {
    r = time(0);
  } else if (c.phrase({"ready"}) || c.phrase({"media", "present"})) {
    r = TrueFalse(true);
  } else if (c.phrase({"time", "format"})) {
    r = Text(std::string(MciTimeFormatName(d.format)));
  } else if (c.phrase({"number", "of", "tracks"}) || c.phrase({"current", "track"})) {
    r = Text("1");
  } else if (c.phrase({"window", "handle"})) {
    r = d.video() ? Text(std::to_string(d.handle)) : Error(mcierr::kUnsupportedFunction);
  } else if (c.phrase({"volume"})) {
    r = Text(std::to_string(d.volume));
  } else if (c.phrase({"speed"})) {
    // The rate is scaled by 1000, so 1.5 reads "1500".
    r = Text(std::to_string(std::lround(engine_.rate(d.stream) * 1000)));
  } else if (c.phrase({"audio"})) {
    r = Text(d.audioOn ? "on" : "off");
  } else {
    // An empty command lacks a parameter; unknown words are unrecognized.
    return Error(c.words.empty() ? mcierr::kMissingParameter : mcierr::kUnrecognizedKeyword);
  }
  return finish(d, c, r);
}

MciReply MciLayer::doSet(Device& d, Command& c) {
  // Several settings can share one command, such as "set a time format ms speed 2000". Each takes
  // effect as it is read, so a later error leaves the earlier ones applied.
  while (!c.words.empty()) {
    if (c.phrase({"time", "format"})) {
      if (c.words.empty()) return Error(mcierr::kMissingParameter);
      const auto format = MciTimeFormatFromName(c.words.front());
      if (!format) return Error(mcierr::kBadTimeFormat);
      // Frames need pictures; bytes and samples a sound format of its own.
      if ((*format == MciTimeFormat::Frames && d.info.frameRate <= 0) ||
          ((*format == MciTimeFormat::Bytes || *format == MciTimeFormat::Samples) && d.info.sampleRate <= 0))
        return Error(mcierr::kBadTimeFormat);
      d.format = *format;
      c.words.erase(c.words.begin());
    } else if (c.phrase({"door", "open"}) || c.phrase({"door", "closed"})) {
      // No door to move.
    } else if (c.phrase({"audio"})) {
      // At most one channel word is taken, and it is ignored: the setting covers both channels.
      c.flag("all") || c.flag("left") || c.flag("right");
      if (c.words.empty() || !OnOff(c.words.front(), &d.audioOn)) return Error(mcierr::kMissingParameter);
      c.words.erase(c.words.begin());
      engine_.setMuted(d.stream, !d.audioOn);
    } else if (c.phrase({"video"})) {
      bool on = true;
      if (c.words.empty() || !OnOff(c.words.front(), &on)) return Error(mcierr::kMissingParameter);
      c.words.erase(c.words.begin());
      // "off" hides the picture, and "on" keeps it however it was shown before.
      if (d.video()) d.view.shown = on && d.view.shown;
    } else if (c.phrase({"speed"})) {
      const auto speed = c.words.empty() ? std::nullopt : Integer(c.words.front());
      if (!speed || *speed <= 0) return Error(mcierr::kOutOfRange);
      c.words.erase(c.words.begin());
      // 1000 is normal speed, so "speed 500" gives a rate of 0.5.
      engine_.setRate(d.stream, double(*speed) / 1000.0);
    } else {
      return Error(mcierr::kUnrecognizedKeyword);
    }
  }
  return finish(d, c, Done());
}

MciReply MciLayer::doSetAudio(Device& d, Command& c) {
  // Both "volume to 500" and "volume 500" are accepted, each in the range 0 to kFullVolume.
  if (c.phrase({"volume", "to"}) || c.phrase({"volume"})) {
    const auto v = c.words.empty() ? std::nullopt : Integer(c.words.front());
    if (!v || *v < 0 || *v > kFullVolume) return Error(mcierr::kOutOfRange);
    c.words.erase(c.words.begin());
    d.volume = int32_t(*v);
    engine_.setVolume(d.stream, d.volume);
  } else if (!c.words.empty() && OnOff(c.words.front(), &d.audioOn)) {
    c.words.erase(c.words.begin());
    engine_.setMuted(d.stream, !d.audioOn);
  } else {
    return Error(mcierr::kMissingParameter);
  }
  return finish(d, c, Done());
}

MciReply MciLayer::doPut(Device& d, Command& c) {
  if (!d.video()) return Error(mcierr::kUnsupportedFunction);
  if (!c.phrase({"window"}) && !c.phrase({"destination"})) return Error(mcierr::kMissingParameter);
  if (c.flag("at")) {
    if (c.words.size() < 4) return Error(mcierr::kMissingParameter);
    std::array<int64_t, 4> v{};
    for (size_t k = 0; k < 4; ++k) {
      const auto n = Integer(c.words[k]);
      if (!n) return Error(mcierr::kOutOfRange);
      // The clamp keeps x + width and y + height within int32. For example, "at 10 20 320 240"
      // gives the rect 10, 20, 330, 260.
      v[k] = std::clamp<int64_t>(*n, -1'000'000, 1'000'000);
    }
    c.words.erase(c.words.begin(), c.words.begin() + 4);
    d.view.rect = Rect{int32_t(v[0]), int32_t(v[1]), int32_t(v[0] + v[2]), int32_t(v[1] + v[3])};
  } else {
    // Without "at", the rect returns to the picture's own size.
    d.view.rect = Rect{0, 0, d.info.width, d.info.height};
  }
  return finish(d, c, Done());
}

MciReply MciLayer::doWhere(Device& d, Command& c) {
  if (!d.video()) return Error(mcierr::kUnsupportedFunction);
  const Rect& r = d.view.rect;
  MciReply reply;
  // The source is always the whole picture. The destination is given back as x, y, width and
  // height.
  if (c.phrase({"source"})) reply = Text("0 0 " + std::to_string(d.info.width) + " " + std::to_string(d.info.height));
  else if (c.phrase({"destination"}) || c.phrase({"window"}))
    reply = Text(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                 std::to_string(r.bottom - r.top));
  else return Error(mcierr::kMissingParameter);
  return finish(d, c, reply);
}

MciReply MciLayer::doWindow(Device& d, Command& c) {
  if (!d.video()) return Error(mcierr::kUnsupportedFunction);
  if (auto state = c.value("state")) {
    const std::string s = AnsiLower(*state);
    if (s == "hide" || s == "minimize" || s == "minimized") d.view.shown = false;
    else if (s == "show" || s == "restore" || s == "maximized" || s == "normal" || s == "no action") d.view.shown = true;
    else return Error(mcierr::kOutOfRange);
  } else if (auto handle = c.value("handle")) {
    // A handle that is not a number, such as "default", is taken as 0.
    d.view.parent = Integer(*handle).value_or(0);  // "default" goes back to none
  } else if (c.value("text")) {
    // A caption of a window we do not draw.
  } else {
    return Error(mcierr::kMissingParameter);
  }
  return finish(d, c, Done());
}

MciReply MciLayer::doCapability(Device& d, Command& c) {
  const bool video = d.video();
  MciReply r;
  if (c.phrase({"can", "play"}) || c.phrase({"uses", "files"}) || c.phrase({"compound", "device"}))
    r = TrueFalse(true);
  else if (c.phrase({"can", "record"}) || c.phrase({"can", "save"}) || c.phrase({"can", "eject"}) ||
           c.phrase({"can", "reverse"}) || c.phrase({"can", "freeze"}))
    r = TrueFalse(false);
  else if (c.phrase({"has", "audio"})) r = TrueFalse(!video || d.info.hasAudio);
  else if (c.phrase({"has", "video"}) || c.phrase({"can", "stretch"})) r = TrueFalse(video);
  else if (c.phrase({"device", "type"})) r = Text(std::string(Row(d.type).deviceType));
  else return Error(mcierr::kMissingParameter);
  return finish(d, c, r);
}

MciReply MciLayer::doInfo(Device& d, Command& c) {
  MciReply r;
  if (c.phrase({"product"})) r = Text(std::string(Row(d.type).product));
  else if (c.phrase({"file"})) r = Text(d.element);
  else return Error(mcierr::kMissingParameter);
  return finish(d, c, r);
}

MciReply MciLayer::doSysinfo(Command& c) {
  const bool all = AnsiEqualsIgnoreCase(c.device, "all");
  const std::optional<MciDeviceType> type = TypeNamed(c.device);
  if (!all && !type) return Error(mcierr::kInvalidDeviceName);
  std::vector<std::string> names;  // the devices the question is about
  const bool open = c.flag("open");
  // With "open", the names are the aliases of the open devices in open order. Otherwise they are
  // the type names in table order, so "sysinfo all quantity" gives 5 and "sysinfo all name 2"
  // gives "sequencer".
  if (open) {
    for (const auto& d : devices_)
      if (all || d->type == *type) names.push_back(d->alias);
  } else {
    for (const TypeRow& r : kTypes)
      if (all || r.type == *type) names.emplace_back(r.name);
  }
  MciReply r;
  if (c.phrase({"quantity"})) {
    r = Text(std::to_string(names.size()));
  } else if (c.phrase({"installname"})) {
    // "all" names no single type, so installname is unsupported for it.
    r = type ? Text(std::string(Row(*type).name)) : Error(mcierr::kUnsupportedFunction);
  } else if (auto n = c.value("name")) {
    const auto index = Integer(*n);
    // The index is 1-based and must fall within the list.
    if (!index || *index < 1 || *index > int64_t(names.size())) return Error(mcierr::kOutOfRange);
    r = Text(names[size_t(*index - 1)]);
  } else {
    return Error(mcierr::kMissingParameter);
  }
  // There is no device here for finish, so leftover words are checked directly and no notify is
  // reported.
  if (!c.words.empty()) return Error(mcierr::kUnrecognizedKeyword);
  return r;
}

void MciLayer::tick() {
  // A notify may run the next command at once and close devices: collect first.
  std::vector<std::string> ended;
  for (const auto& d : devices_)
    if (d->notifyPending && engine_.endCount(d->stream) > d->endsAtPlay &&
        engine_.state(d->stream) == PlayState::Ended)
      ended.push_back(d->alias);
  for (const std::string& alias : ended)
    if (Device* d = find(alias)) endNotify(*d, kMciNotifySuccessful);
}

bool MciLayer::notifyPending() const {
  return std::any_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->notifyPending; });
}

}  // namespace ksx::media
