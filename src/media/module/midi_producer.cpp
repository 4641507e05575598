/*
 * Plays a MIDI song through FluidSynth in the mix format. OpenMidiProducer reads the file up to a
 * size cap, parses it with ReadMidi and opens a MidiProducer. The producer owns one settings
 * object and a synthesiser loaded with the sound font, and every seek after the first builds a new
 * synthesiser and a new player over the song bytes held in memory. produce then renders fixed
 * blocks of interleaved 16-bit stereo until the frame count worked out at the seek runs out, so
 * the end is set by the song's length and not by the player.
 */
#include "media/module/midi_producer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "media/midi_file.h"

namespace ksx::media {
namespace {

constexpr int32_t kRenderFrames = 1024;
constexpr size_t kMaxMidiBytes = 16 << 20;

// Sets a null log function for every FluidSynth level, once per process, so the library prints
// none of its messages.
void QuietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

class MidiProducer final : public Producer {
 public:
  explicit MidiProducer(MidiSong song) : song_(std::move(song)) {}
  ~MidiProducer() override {
    if (player_) delete_fluid_player(player_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool open(const std::string& soundFont, std::string* error) {
    soundFont_ = soundFont;
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", kMixRate);
    // The synthesiser's sample count times the song, not the machine's clock.
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    if (!startSynth()) {
      *error = "cannot load the sound font " + soundFont;
      return false;
    }
    return true;
  }

  // A fresh synthesiser and player for every start: how far the old one had rendered
  // (its clock, its reverb) must not change what is heard after a seek.
  bool startSynth() {
    if (player_) delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_) delete_fluid_synth(synth_);
    synth_ = new_fluid_synth(settings_);
    return synth_ && fluid_synth_sfload(synth_, soundFont_.c_str(), 1) != FLUID_FAILED;
  }

  void seek(double positionMs, double rate) override {
    // The synthesiser open() loaded is used as it is for the first seek, and every later seek
    // replaces it. If that fails, player_ stays null and produce returns false.
    if (!fresh_ && !startSynth()) return;
    fresh_ = false;
    player_ = new_fluid_player(synth_);
    if (!player_) return;
    fluid_player_add_mem(player_, song_.smf.data(), song_.smf.size());
    fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, rate);
    fluid_player_play(player_);
    // fluid_player_seek takes an int, so the tick is capped at INT32_MAX. Position 0 needs no
    // seek.
    if (positionMs > 0) fluid_player_seek(player_, int(std::min<int64_t>(MidiMsToTicks(song_, positionMs), INT32_MAX)));
    // Frames left are counted in time at the playing rate. For example, a 60 000 ms song sought to
    // 30 000 ms at rate 2 leaves 15 000 ms, which is 15 × kMixRate frames.
    const double left = std::max(song_.lengthMs - positionMs, 0.0) / rate;
    framesLeft_ = int64_t(std::llround(left * kMixRate / 1000.0));
  }

  bool produce(ProducerSink& sink) override {
    if (!player_ || framesLeft_ <= 0) return false;
    const int32_t n = int32_t(std::min<int64_t>(framesLeft_, kRenderFrames));
    buffer_.resize(size_t(n) * kMixChannels);
    // Left and right go into the same buffer, at offsets 0 and 1, each with a stride of 2, so the
    // samples come out interleaved.
    fluid_synth_write_s16(synth_, n, buffer_.data(), 0, 2, buffer_.data(), 1, 2);
    // A refused block is not taken off framesLeft_, and returning true keeps the medium from
    // ending.
    if (!sink.audio(buffer_)) return true;
    framesLeft_ -= n;
    return framesLeft_ > 0;
  }

 private:
  MidiSong song_;
  std::string soundFont_;
  bool fresh_ = true;  // the synthesiser open() made has not played yet
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  int64_t framesLeft_ = 0;
  std::vector<int16_t> buffer_;
};

}  // namespace

std::unique_ptr<Producer> OpenMidiProducer(const std::string& path, const std::string& soundFont, StreamInfo* info,
                                           std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  char c;
  while (bytes.size() <= kMaxMidiBytes && in.get(c)) bytes.push_back(uint8_t(c));
  if (bytes.size() > kMaxMidiBytes) {
    *error = "MIDI file too large";
    return nullptr;
  }
  std::optional<MidiSong> song = ReadMidi(bytes, error);
  if (!song) return nullptr;
  QuietFluidSynth();
  StreamInfo i;
  i.hasAudio = true;
  i.isMidi = true;
  i.durationMs = int64_t(std::llround(song->lengthMs));
  i.sampleRate = kMixRate;
  i.channels = kMixChannels;
  i.bitsPerSample = 16;
  auto producer = std::make_unique<MidiProducer>(std::move(*song));
  // An empty soundFont selects the default path from the header.
  if (!producer->open(soundFont.empty() ? kDefaultSoundFont : soundFont, error)) return nullptr;
  // Builds the player at the start, at normal speed, on the synthesiser open() loaded, so the
  // producer can render before any explicit seek.
  producer->seek(0, 1);
  *info = i;
  return producer;
}

}  // namespace ksx::media
