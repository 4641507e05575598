// Media against FFmpeg alone, in the same run: playing a 640 × 480 MPEG-4 clip headless
// (decode, convert and draw every picture) against decoding and converting it with
// libavcodec and libswscale; mixing 8 sound streams against resampling them with
// libswresample. Both sides decode on their own; times are the process's processor
// time, so the engine's worker threads count.
//
// Targets: the clip at most 1.3 ×, the mix at most 1.5 × the peer.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_main.h"
#include "media/media_engine.h"
#include "media/mix_output.h"
#include "render/canvas.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using namespace ksx::media;

// Counts processor time of every thread in the process. Decoder and engine worker threads
// therefore add to the total, while time spent waiting adds nothing.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

fs::path Folder() {
  // Made once, on the first call, and shared by all cases. The name has no process id, so files
  // made by an earlier run are found and used again.
  static const fs::path f = [] {
    fs::path p = fs::temp_directory_path() / "ksx-bench-media";
    fs::create_directories(p);
    return p;
  }();
  return f;
}

// Runs `command` with the file's path appended, only when the file does not already exist. On
// failure it only prints a message and still returns the path, so a later open of that file fails.
fs::path Made(const std::string& name, const std::string& command) {
  const fs::path p = Folder() / name;
  if (!fs::exists(p) && std::system((command + " " + p.string()).c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", name.c_str());
  return p;
}

// A 4 s test pattern at 25 frames per second, which is 100 pictures, with a key picture every 25.
fs::path Clip() {
  return Made("clip.avi",
              "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=4 "
              "-c:v mpeg4 -q:v 4 -g 25");
}

// Eight 4 s sine tones. Even ones are 48,000 Hz mono, odd ones 22,050 Hz stereo, and tone i sounds
// at 300 + 70·i Hz: tone 3 is 22,050 Hz, two channels, 510 Hz. Each command ends in ">", so the
// path that `Made` appends receives sox's WAV output.
std::vector<fs::path> Tones() {
  std::vector<fs::path> tones;
  for (int i = 0; i < 8; ++i)
    tones.push_back(Made("tone" + std::to_string(i) + ".wav",
                         "sox -n -r " + std::to_string(i % 2 ? 22050 : 48000) + " -c " + std::to_string(1 + i % 2) +
                             " -b 16 -t wav - synth 4 sine " + std::to_string(300 + 70 * i) + " >"));
  return tones;
}

// Best times start at 1e9 so the first run replaces them. If a case is skipped, its time stays 1e9
// and that ratio misses its target.
struct Best {
  double ours = 1e9, peer = 1e9;
};
Best gVideo, gMix;

// Decodes every packet of `file`'s best stream of `type`, handing each frame over.
template <class OnFrame>
void DecodeAll(const fs::path& file, AVMediaType type, OnFrame onFrame) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  // A thread count of 0 lets libavcodec choose how many threads to decode with.
  context->thread_count = 0;
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Takes every frame the decoder has ready, releasing each after `onFrame` so the same AVFrame is
  // reused.
  auto drain = [&] {
    while (avcodec_receive_frame(context, frame) >= 0) {
      onFrame(frame);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    // Packets of other streams are skipped, and a packet the decoder refuses is dropped.
    if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) drain();
    av_packet_unref(packet);
  }
  // An empty packet starts draining, so the last drain returns the frames the decoder still holds.
  avcodec_send_packet(context, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
}

void BM_VideoFfmpegAlone(benchmark::State& state) {
  const fs::path clip = Clip();
  for (auto _ : state) {
    const double start = ProcessSeconds();
    SwsContext* sws = nullptr;
    std::vector<uint32_t> out;
    DecodeAll(clip, AVMEDIA_TYPE_VIDEO, [&](AVFrame* f) {
      // Returns the same context while size and format stay the same, so it is made once for the
      // clip.
      sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      // Only the first picture grows the buffer; later ones have the same size.
      out.resize(size_t(f->width) * f->height);
      uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.data())};
      int strides[4] = {f->width * 4};
      sws_scale(sws, f->data, f->linesize, 0, f->height, planes, strides);
      benchmark::DoNotOptimize(out.data());
    });
    // Freed after the whole clip, so the timed span covers opening, decoding, converting and
    // closing.
    sws_freeContext(sws);
    const double seconds = ProcessSeconds() - start;
    state.SetIterationTime(seconds);
    gVideo.peer = std::min(gVideo.peer, seconds);
  }
}

void BM_VideoEngineHeadless(benchmark::State& state) {
  const fs::path clip = Clip();
  const MediaModule* module = LoadMediaModule();
  if (!module) return state.SkipWithError("no media module");
  // The 640 × 480 picture is copied at (80, 60), which centres it on the 800 × 600 screen.
  Surface32 screen{800, 600, std::vector<uint32_t>(800 * 600)};
  Canvas canvas(screen);
  for (auto _ : state) {
    const double start = ProcessSeconds();
    VirtualClock clock;
    VirtualMixOutput output(clock);
    MediaEngine engine(*module, output);
    const StreamId id = *engine.open(clip.string());
    engine.play(id);
    while (engine.state(id) == PlayState::Playing) {
      // 40 ms of virtual time, one picture period at 25 frames per second, per step, until
      // playback leaves Playing.
      clock.advanceBy(40);
      // A step can yield no picture; only the steps that yield one copy it.
      if (auto frame = engine.frame(id)) canvas.copySurface(*frame, Rect{0, 0, frame->width, frame->height}, Point{80, 60});
    }
    const double seconds = ProcessSeconds() - start;
    state.SetIterationTime(seconds);
    gVideo.ours = std::min(gVideo.ours, seconds);
  }
}

void BM_MixSwresampleAlone(benchmark::State& state) {
  const std::vector<fs::path> tones = Tones();
  for (auto _ : state) {
    const double start = ProcessSeconds();
    std::vector<int16_t> out;
    for (const fs::path& tone : tones) {
      SwrContext* swr = nullptr;
      DecodeAll(tone, AVMEDIA_TYPE_AUDIO, [&](AVFrame* f) {
        // The converter is made from the first frame's layout, format and rate. Its output is
        // stereo 16-bit at kMixRate.
        if (!swr) {
          AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
          swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &f->ch_layout, AVSampleFormat(f->format),
                              f->sample_rate, 0, nullptr);
          swr_init(swr);
        }
        // An upper bound on the output samples for this frame's input; the buffer holds two
        // interleaved channels of it.
        const int capacity = swr_get_out_samples(swr, f->nb_samples);
        out.resize(size_t(capacity) * 2);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        benchmark::DoNotOptimize(
            swr_convert(swr, planes, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples));
      });
      swr_free(&swr);
    }
    const double seconds = ProcessSeconds() - start;
    state.SetIterationTime(seconds);
    gMix.peer = std::min(gMix.peer, seconds);
  }
}

void BM_MixEngine(benchmark::State& state) {
  const std::vector<fs::path> tones = Tones();
  const MediaModule* module = LoadMediaModule();
  if (!module) return state.SkipWithError("no media module");
  for (auto _ : state) {
    const double start = ProcessSeconds();
    VirtualClock clock;
    VirtualMixOutput output(clock);
    MediaEngine engine(*module, output);
    std::vector<StreamId> ids;
    // All eight streams are opened before any plays, so they start together.
    for (const fs::path& tone : tones) ids.push_back(*engine.open(tone.string()));
    for (StreamId id : ids) engine.play(id);
    while (std::any_of(ids.begin(), ids.end(), [&](StreamId id) { return engine.state(id) == PlayState::Playing; })) {
      // The mix advances 20 ms at a time and is serviced until no stream is still Playing.
      clock.advanceBy(20);
      engine.service();
    }
    const double seconds = ProcessSeconds() - start;
    state.SetIterationTime(seconds);
    gMix.ours = std::min(gMix.ours, seconds);
  }
}

BENCHMARK(BM_VideoFfmpegAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VideoEngineHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MixSwresampleAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MixEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ksx

// Compares the best engine time with the best FFmpeg time for each case. It succeeds only when
// every ratio is at or under its target.
int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    bool met = true;
    const struct {
      const char* what;
      const ksx::Best& best;
      double target;
    } rows[] = {{"640x480 MPEG-4 clip played headless, against FFmpeg decoding and converting it", ksx::gVideo, 1.3},
                {"8 sound streams mixed, against libswresample resampling them", ksx::gMix, 1.5}};
    for (const auto& row : rows) {
      const double ratio = row.best.ours / row.best.peer;
      std::printf("%s: %.1f ms vs %.1f ms: %.2f x (target <= %.1f)\n", row.what, row.best.ours * 1e3,
                  row.best.peer * 1e3, ratio, row.target);
      met = met && ratio <= row.target;
    }
    return met;
  });
}
