/*
 * Streams 16-bit PCM into a WAV file. open writes a 44-byte header with zero sizes, write appends
 * interleaved samples and counts their bytes, and close seeks back to rewrite the header with the
 * real sizes. One failed write sets failed_: later writes refuse and close returns false. The
 * destructor calls close, so the header is finished even without an explicit close.
 */
#include "media/wav_writer.h"

#include <bit>

#include "base/byte_writer.h"

namespace ksx::media {
namespace {

constexpr int64_t kHeaderBytes = 44;
// Keeps the whole file, and so the RIFF size 36 + data, within a 32-bit count.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - kHeaderBytes;

std::vector<uint8_t> Header(int32_t rate, int32_t channels, int64_t dataBytes) {
  ByteWriter h;
  auto tag = [&h](const char* t) {
    for (int i = 0; i < 4; ++i) h.u8(uint8_t(t[i]));
  };
  tag("RIFF");
  h.u32(uint32_t(36 + dataBytes));
  tag("WAVE");
  tag("fmt ");
  h.u32(16);
  h.u16(1);  // PCM
  h.u16(uint16_t(channels));
  h.u32(uint32_t(rate));
  // Byte rate and block align assume 2 bytes a sample, so 44100 Hz stereo gives 176400 and 4.
  h.u32(uint32_t(rate * channels * 2));
  h.u16(uint16_t(channels * 2));
  h.u16(16);
  tag("data");
  h.u32(uint32_t(dataBytes));
  return h.take();
}

}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, int32_t sampleRate, int32_t channels) {
  close();
  if (sampleRate <= 0 || channels <= 0 || channels > 8) return false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  sampleRate_ = sampleRate;
  channels_ = channels;
  dataBytes_ = 0;
  const auto header = Header(sampleRate, channels, 0);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  return !failed_;
}

bool WavWriter::write(std::span<const int16_t> samples) {
  if (!file_ || failed_) return false;
  const int64_t bytes = int64_t(samples.size()) * 2;
  // Going past the limit fails the writer for good, so the header never gets a wrapped size.
  if (dataBytes_ + bytes > kMaxDataBytes) {
    failed_ = true;
    return false;
  }
  bool written;
  // Little-endian machines write the span as it is; other machines re-encode each sample through
  // ByteWriter::u16 first.
  if constexpr (std::endian::native == std::endian::little) {
    written = std::fwrite(samples.data(), 2, samples.size(), file_) == samples.size();
  } else {
    ByteWriter out;
    for (int16_t s : samples) out.u16(uint16_t(s));
    written = std::fwrite(out.bytes().data(), 1, out.size(), file_) == out.size();
  }
  if (written) dataBytes_ += bytes;
  failed_ = !written;
  return written;
}

bool WavWriter::close() {
  if (!file_) return !failed_;
  const auto header = Header(sampleRate_, channels_, dataBytes_);
  // The header is rewritten only when no write failed, and fclose runs either way so the handle is
  // released.
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  failed_ = !ok;
  return ok;
}

}  // namespace ksx::media
