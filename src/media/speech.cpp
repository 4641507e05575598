/*
 * Plays queued texts one utterance at a time. say queues a text and opens it at once when nothing
 * is current, while tick closes an ended utterance and opens the next unless paused. An utterance
 * opened during a pause stays unplayed until resume. Pitch and speed change only voice_, which
 * openSpeech takes for each utterance it opens.
 */
#include "media/speech.h"

#include <algorithm>

namespace ksx::media {
namespace {

constexpr int32_t kMinPitch = 47, kMaxPitch = 200;
constexpr int32_t kMinSpeed = 30, kMaxSpeed = 449;
constexpr int32_t kSlowestSynthSpeed = 80;  // espeak-ng speaks no slower

}  // namespace

Speech::~Speech() { stop(); }

bool Speech::start(std::string* error) {
  if (started_) return true;
  started_ = engine_.speechWorks(error);
  return started_;
}

void Speech::say(std::string_view text) {
  if (!started_ || text.empty()) return;
  queue_.emplace_back(text);
  if (!current_) next();
}

void Speech::next() {
  while (!current_ && !queue_.empty()) {
    const std::string text = std::move(queue_.front());
    queue_.pop_front();
    // When the engine cannot open a text, current_ stays empty and the loop goes on to the next
    // queued text, so that text is dropped.
    current_ = engine_.openSpeech(text, voice_);
    if (current_ && !paused_) engine_.play(*current_);
  }
}

void Speech::stop() {
  queue_.clear();
  if (current_) engine_.close(*current_);
  current_.reset();
}

void Speech::pause() {
  paused_ = true;
  if (current_) engine_.pause(*current_);
}

void Speech::resume() {
  paused_ = false;
  if (current_) engine_.play(*current_);
}

bool Speech::setPitch(int32_t pitch) {
  if (!started_ || pitch < kMinPitch || pitch > kMaxPitch) return false;
  // Maps 47..200 linearly onto 0..100 with integer division: 47 gives 0, 200 gives 100, and 120
  // gives 73 × 100 / 153 = 47.
  voice_.pitch = (pitch - kMinPitch) * 100 / (kMaxPitch - kMinPitch);
  return true;
}

bool Speech::setSpeed(int32_t wordsPerMinute) {
  if (!started_ || wordsPerMinute < kMinSpeed || wordsPerMinute > kMaxSpeed) return false;
  // Speeds of 30 to 79 are accepted but spoken at 80.
  voice_.wordsPerMinute = std::max(wordsPerMinute, kSlowestSynthSpeed);
  return true;
}

void Speech::tick() {
  if (current_ && engine_.state(*current_) == PlayState::Ended) {
    engine_.close(*current_);
    current_.reset();
  }
  if (!paused_) next();
}

}  // namespace ksx::media
