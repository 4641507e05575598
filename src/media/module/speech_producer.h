#pragma once
// Text spoken by espeak-ng, synthesised on the worker and resampled into the mix
// format, so speech is paused, resumed and recorded like any other sound.
#include <memory>
#include <string>

#include "media/decoder.h"
#include "media/module/producer.h"

namespace ksx::media {

std::unique_ptr<Producer> OpenSpeechProducer(const std::string& text, const SpeechVoice& voice, StreamInfo* info,
                                             std::string* error);
bool SpeechWorks(std::string* error);

}  // namespace ksx::media
