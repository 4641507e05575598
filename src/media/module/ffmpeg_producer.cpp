#include "media/module/ffmpeg_producer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include "media/module/surface_pool.h"
#include "media/stream_info.h"

namespace ksx::media {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
constexpr auto kOpenLimit = std::chrono::seconds(5);  // probing a strange file ends
constexpr double kSameTimeMs = 0.01;
// Sound that starts later than the sound before it ended is preceded by silence; gaps
// within what sound and picture may drift apart anyway are not worth it.
constexpr double kSoundGapMs = 40;
constexpr int kSilenceFrames = 4096;

// One pool for every file: the next clip's pictures reuse the surfaces of the last.
SurfacePool& Surfaces() {
  static SurfacePool pool(32'000'000);
  return pool;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// atempo takes 0.5..100 per instance: slower rates are a chain of halvings.
std::string TempoChain(double rate) {
  std::string chain;
  while (rate < 0.5) {
    chain += "atempo=0.5,";
    rate /= 0.5;
  }
  if (std::fabs(rate - 1.0) > 1e-9) chain += "atempo=" + std::to_string(rate) + ",";
  return chain;
}

// Decoded pictures to 32-bit surfaces, for whichever thread shows them.
class PictureConverter {
 public:
  ~PictureConverter() { sws_freeContext(scaler_); }
  std::shared_ptr<const Surface32> convert(const AVFrame* frame) {
    std::lock_guard lock(mutex_);
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return nullptr;
    std::shared_ptr<Surface32> surface = Surfaces().take(frame->width, frame->height);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(surface->pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {frame->width * 4, 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return surface;
  }

 private:
  std::mutex mutex_;
  SwsContext* scaler_ = nullptr;
};

// A decoded picture kept as it came from the decoder (a reference, not a copy).
class FramePicture final : public PendingPicture {
 public:
  FramePicture(std::shared_ptr<PictureConverter> converter, const AVFrame* frame)
      : converter_(std::move(converter)), frame_(av_frame_clone(frame)) {}
  ~FramePicture() override { av_frame_free(&frame_); }
  std::shared_ptr<const Surface32> surface() override { return frame_ ? converter_->convert(frame_) : nullptr; }

 private:
  std::shared_ptr<PictureConverter> converter_;
  AVFrame* frame_;
};

class FfmpegProducer final : public Producer {
 public:
  ~FfmpegProducer() override;
  bool open(const std::string& path, StreamInfo* info, std::string* error);
  // From now on reads only the file's sound, or only its pictures.
  void keepOnly(AVMediaType type);
  void seek(double positionMs, double rate) override;
  bool produce(ProducerSink& sink) override;

 private:
  static int Interrupt(void* self);
  bool openDecoder(int index, AVCodecContext** context, std::string* error);
  bool buildResampler(const AVFrame* like);
  bool buildTempo();
  bool resample(const AVFrame* frame, ProducerSink& sink);
  bool deliver(const int16_t* samples, int frames, ProducerSink& sink);
  bool receive(AVCodecContext* context, ProducerSink& sink);
  bool onPicture(AVFrame* frame, ProducerSink& sink);
  bool emitPicture(const AVFrame* frame, double ms, ProducerSink& sink);
  bool onSound(AVFrame* frame, ProducerSink& sink);
  bool silence(double ms, ProducerSink& sink);
  bool pullSound(ProducerSink& sink);
  void finish(ProducerSink& sink);
  double frameMs(const AVFrame* frame, int index) const;

  AVFormatContext* format_ = nullptr;
  int audioIndex_ = -1, videoIndex_ = -1;
  AVCodecContext* audio_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* held_ = nullptr;  // while seeking: the last picture before the target
  bool holding_ = false;
  std::shared_ptr<PictureConverter> converter_ = std::make_shared<PictureConverter>();
  // Sound: swresample into the mix format, then atempo when the rate is not 1.
  SwrContext* resampler_ = nullptr;
  int resamplerRate_ = 0, resamplerFormat_ = -1;
  AVChannelLayout resamplerLayout_{};
  std::vector<int16_t> resampled_;
  AVFilterGraph* tempo_ = nullptr;
  AVFilterContext* tempoIn_ = nullptr;
  AVFilterContext* tempoOut_ = nullptr;
  int64_t tempoSamples_ = 0;  // sound sent into the tempo filter: its time stamps
  AVFrame* filtered_ = nullptr;

  double startMs_ = 0;  // the container's start time: positions count from it
  double targetMs_ = 0;       // pictures: the seek's target
  double soundTargetMs_ = -1;  // sound: the seek's target until sound reaches it
  double soundNextMs_ = 0;     // where the next sound follows on without a gap
  std::vector<int16_t> silence_;
  double rate_ = 1;
  bool seeking_ = false;
  bool touched_ = false;  // read anything since opening
  SteadyTime openDeadline_{};
  bool opening_ = false;
};

FfmpegProducer::~FfmpegProducer() {
  avfilter_graph_free(&tempo_);
  swr_free(&resampler_);
  av_channel_layout_uninit(&resamplerLayout_);
  av_frame_free(&filtered_);
  av_frame_free(&held_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&audio_);
  avcodec_free_context(&video_);
  avformat_close_input(&format_);
}

int FfmpegProducer::Interrupt(void* self) {
  auto* p = static_cast<FfmpegProducer*>(self);
  if (p->cancelled()) return 1;
  return p->opening_ && std::chrono::steady_clock::now() > p->openDeadline_ ? 1 : 0;
}

bool FfmpegProducer::openDecoder(int index, AVCodecContext** context, std::string* error) {
  const AVCodecParameters* par = format_->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) {
    *error = std::string("no decoder for ") + avcodec_get_name(par->codec_id);
    return false;
  }
  *context = avcodec_alloc_context3(codec);
  if (!*context || avcodec_parameters_to_context(*context, par) < 0) {
    *error = "cannot set up the decoder";
    return false;
  }
  // Pictures that pass the ceiling are refused by the decoder itself, even when a
  // stream changes its size midway.
  (*context)->max_pixels = int64_t(kMaxPixelBlockBytes / 4);
  // The stream's worker is the decoding thread: the codec's own threads would add
  // processor time in hand-offs and hold pictures back.
  (*context)->thread_count = 1;
  const int r = avcodec_open2(*context, codec, nullptr);
  if (r < 0) {
    *error = "cannot open the decoder: " + AvError(r);
    return false;
  }
  return true;
}

bool FfmpegProducer::open(const std::string& path, StreamInfo* info, std::string* error) {
  format_ = avformat_alloc_context();
  if (!format_) return false;
  format_->interrupt_callback = {&FfmpegProducer::Interrupt, this};
  opening_ = true;
  openDeadline_ = std::chrono::steady_clock::now() + kOpenLimit;
  // Only local files, and the name is a name: "file:" keeps a colon in it from being
  // read as another protocol.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path;
  int r = avformat_open_input(&format_, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) {
    *error = AvError(r);
    return false;
  }
  r = avformat_find_stream_info(format_, nullptr);
  opening_ = false;
  if (r < 0) {
    *error = AvError(r);
    return false;
  }
  videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // Cover art of a sound file is not a video.
  if (videoIndex_ >= 0 && (format_->streams[videoIndex_]->disposition & AV_DISPOSITION_ATTACHED_PIC)) videoIndex_ = -1;
  audioIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (videoIndex_ < 0 && audioIndex_ < 0) {
    *error = "no sound or picture";
    return false;
  }
  StreamInfo i;
  if (videoIndex_ >= 0) {
    const AVStream* vs = format_->streams[videoIndex_];
    if (!PixelBlockBytes(vs->codecpar->width, vs->codecpar->height, 4)) {
      *error = "picture size " + std::to_string(vs->codecpar->width) + "x" + std::to_string(vs->codecpar->height) +
               " is too large";
      return false;
    }
    if (!openDecoder(videoIndex_, &video_, error)) return false;
    i.hasVideo = true;
    i.width = vs->codecpar->width;
    i.height = vs->codecpar->height;
    const AVRational fps = av_guess_frame_rate(format_, const_cast<AVStream*>(vs), nullptr);
    i.frameRate = fps.num > 0 && fps.den > 0 ? av_q2d(fps) : 0;
    if (i.frameRate > 1000) i.frameRate = 0;  // a time base, not a rate
  }
  if (audioIndex_ >= 0) {
    std::string why;
    if (openDecoder(audioIndex_, &audio_, &why)) {
      i.hasAudio = true;
      const AVCodecParameters* par = format_->streams[audioIndex_]->codecpar;
      i.sampleRate = par->sample_rate;
      i.channels = par->ch_layout.nb_channels;
      i.bitsPerSample = par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample
                                                       : av_get_bytes_per_sample(AVSampleFormat(par->format)) * 8;
    } else if (!i.hasVideo) {
      *error = why;
      return false;
    } else {
      avcodec_free_context(&audio_);
      audioIndex_ = -1;  // a picture with sound we cannot decode plays silently
    }
  }
  // Positions count from the first picture (or sound) of the stream that leads.
  const AVStream* lead = format_->streams[videoIndex_ >= 0 ? videoIndex_ : audioIndex_];
  if (lead->start_time != AV_NOPTS_VALUE) startMs_ = double(lead->start_time) * av_q2d(lead->time_base) * 1000.0;
  else if (format_->start_time != AV_NOPTS_VALUE) startMs_ = double(format_->start_time) / 1000.0;
  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) i.durationMs = format_->duration / 1000;
  if (i.hasVideo) {
    const AVStream* vs = format_->streams[videoIndex_];
    if (vs->nb_frames > 0) i.frameCount = vs->nb_frames;
    else if (i.frameRate > 0) i.frameCount = int64_t(std::llround(double(i.durationMs) * i.frameRate / 1000.0));
  }
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  held_ = av_frame_alloc();
  filtered_ = av_frame_alloc();
  if (!packet_ || !frame_ || !held_ || !filtered_) return false;
  *info = i;
  return true;
}

void FfmpegProducer::keepOnly(AVMediaType type) {
  if (type != AVMEDIA_TYPE_AUDIO) {
    avcodec_free_context(&audio_);
    audioIndex_ = -1;
  }
  if (type != AVMEDIA_TYPE_VIDEO) {
    avcodec_free_context(&video_);
    videoIndex_ = -1;
  }
  // The demuxer skips what is not read instead of handing it over.
  for (unsigned i = 0; i < format_->nb_streams; ++i)
    if (int(i) != audioIndex_ && int(i) != videoIndex_) format_->streams[i]->discard = AVDISCARD_ALL;
}

void FfmpegProducer::seek(double positionMs, double rate) {
  targetMs_ = positionMs;
  soundTargetMs_ = positionMs;
  soundNextMs_ = positionMs;
  rate_ = rate;
  seeking_ = true;
  holding_ = false;
  av_frame_unref(held_);
  // Both rebuilt for the next sound: nothing of the old position lingers in them.
  avfilter_graph_free(&tempo_);
  swr_free(&resampler_);
  if (!touched_ && positionMs <= 0) return;  // still at the start
  touched_ = true;
  // At or before the target (never after it: the time is rounded down in the stream's
  // own units), then decoded up to it.
  const int index = videoIndex_ >= 0 ? videoIndex_ : audioIndex_;
  const AVRational base = format_->streams[index]->time_base;
  const int64_t ts = int64_t(std::floor((positionMs + startMs_) / 1000.0 * base.den / std::max(base.num, 1)));
  if (avformat_seek_file(format_, index, INT64_MIN, ts, ts, 0) < 0 &&
      avformat_seek_file(format_, index, INT64_MIN, ts, ts, AVSEEK_FLAG_ANY) < 0) {
    // Not seekable: from the start.
    avformat_seek_file(format_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
  }
  if (audio_) avcodec_flush_buffers(audio_);
  if (video_) avcodec_flush_buffers(video_);
}

double FfmpegProducer::frameMs(const AVFrame* frame, int index) const {
  const int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) return -1;
  return double(pts) * av_q2d(format_->streams[index]->time_base) * 1000.0 - startMs_;
}

bool FfmpegProducer::emitPicture(const AVFrame* frame, double ms, ProducerSink& sink) {
  if (!PixelBlockBytes(frame->width, frame->height, 4)) return true;  // skipped, never converted
  return sink.picture(std::make_unique<FramePicture>(converter_, frame), ms);
}

bool FfmpegProducer::onPicture(AVFrame* frame, ProducerSink& sink) {
  const double ms = std::max(frameMs(frame, videoIndex_), 0.0);
  if (!seeking_) return emitPicture(frame, ms, sink);
  // Exact seeking: the picture shown at the target is the last one that starts at or
  // before it, known once the next one starts after it.
  if (ms <= targetMs_ + kSameTimeMs) {
    av_frame_unref(held_);
    av_frame_move_ref(held_, frame);
    holding_ = true;
    return true;
  }
  seeking_ = false;
  if (holding_) {
    holding_ = false;
    const double heldMs = std::max(frameMs(held_, videoIndex_), 0.0);
    if (!emitPicture(held_, heldMs, sink)) return false;
  }
  return emitPicture(frame, ms, sink);
}

bool FfmpegProducer::buildResampler(const AVFrame* like) {
  swr_free(&resampler_);
  AVChannelLayout layout{};
  if (av_channel_layout_check(&like->ch_layout) && like->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_copy(&layout, &like->ch_layout);
  } else {
    av_channel_layout_default(&layout, std::max(like->ch_layout.nb_channels, 1));
  }
  av_channel_layout_uninit(&resamplerLayout_);
  av_channel_layout_copy(&resamplerLayout_, &like->ch_layout);
  resamplerRate_ = like->sample_rate;
  resamplerFormat_ = like->format;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const int r = swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &layout,
                                    AVSampleFormat(like->format), like->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  if (r < 0 || swr_init(resampler_) < 0) {
    swr_free(&resampler_);
    return false;
  }
  return true;
}

bool FfmpegProducer::buildTempo() {
  avfilter_graph_free(&tempo_);
  tempo_ = avfilter_graph_alloc();
  if (!tempo_) return false;
  tempo_->nb_threads = 1;
  tempoSamples_ = 0;
  const std::string args = "time_base=1/" + std::to_string(kMixRate) + ":sample_rate=" + std::to_string(kMixRate) +
                           ":sample_fmt=s16:channel_layout=stereo";
  if (avfilter_graph_create_filter(&tempoIn_, avfilter_get_by_name("abuffer"), "in", args.c_str(), nullptr, tempo_) < 0 ||
      avfilter_graph_create_filter(&tempoOut_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, tempo_) < 0) {
    avfilter_graph_free(&tempo_);
    return false;
  }
  const std::string chain = TempoChain(rate_) + "aformat=sample_fmts=s16:channel_layouts=stereo:sample_rates=" +
                            std::to_string(kMixRate);
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  outputs->name = av_strdup("in");
  outputs->filter_ctx = tempoIn_;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = tempoOut_;
  int r = avfilter_graph_parse_ptr(tempo_, chain.c_str(), &inputs, &outputs, nullptr);
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (r >= 0) r = avfilter_graph_config(tempo_, nullptr);
  if (r < 0) avfilter_graph_free(&tempo_);
  return r >= 0;
}

bool FfmpegProducer::pullSound(ProducerSink& sink) {
  while (av_buffersink_get_frame(tempoOut_, filtered_) >= 0) {
    const auto* samples = reinterpret_cast<const int16_t*>(filtered_->data[0]);
    const bool more = sink.audio({samples, size_t(filtered_->nb_samples) * kMixChannels});
    av_frame_unref(filtered_);
    if (!more) return false;
  }
  return true;
}

// Mix-format sound, through the tempo filter when playing faster or slower; null
// samples flush the filter.
bool FfmpegProducer::deliver(const int16_t* samples, int frames, ProducerSink& sink) {
  if (std::fabs(rate_ - 1.0) < 1e-9) return !samples || sink.audio({samples, size_t(frames) * kMixChannels});
  if (!tempo_ && (!samples || !buildTempo())) return true;
  if (!samples) return av_buffersrc_add_frame(tempoIn_, nullptr) < 0 || pullSound(sink);
  AVFrame* in = av_frame_alloc();
  if (!in) return true;
  in->format = AV_SAMPLE_FMT_S16;
  in->sample_rate = kMixRate;
  in->nb_samples = frames;
  in->pts = tempoSamples_;
  tempoSamples_ += frames;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&in->ch_layout, &stereo);
  bool more = true;
  if (av_frame_get_buffer(in, 0) >= 0) {
    std::copy_n(samples, size_t(frames) * kMixChannels, reinterpret_cast<int16_t*>(in->data[0]));
    if (av_buffersrc_add_frame(tempoIn_, in) >= 0) more = pullSound(sink);
  }
  av_frame_free(&in);
  return more;
}

// A decoded frame into the mix format; null flushes what the resampler holds back.
bool FfmpegProducer::resample(const AVFrame* frame, ProducerSink& sink) {
  if (frame && (!resampler_ || frame->sample_rate != resamplerRate_ || frame->format != resamplerFormat_ ||
                av_channel_layout_compare(&frame->ch_layout, &resamplerLayout_) != 0)) {
    if (!buildResampler(frame)) return true;
  }
  if (!resampler_) return deliver(nullptr, 0, sink);
  const int capacity = swr_get_out_samples(resampler_, frame ? frame->nb_samples : 0);
  if (capacity <= 0) return frame || deliver(nullptr, 0, sink);
  resampled_.resize(size_t(capacity) * kMixChannels);
  uint8_t* out = reinterpret_cast<uint8_t*>(resampled_.data());
  const int made = swr_convert(resampler_, &out, capacity, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                               frame ? frame->nb_samples : 0);
  if (made > 0 && !deliver(resampled_.data(), made, sink)) return false;
  return frame || deliver(nullptr, 0, sink);
}

bool FfmpegProducer::silence(double ms, ProducerSink& sink) {
  silence_.resize(size_t(kSilenceFrames) * kMixChannels);
  for (int64_t left = std::llround(ms * kMixRate / 1000.0); left > 0; left -= kSilenceFrames)
    if (!deliver(silence_.data(), int(std::min<int64_t>(left, kSilenceFrames)), sink)) return false;
  return true;
}

bool FfmpegProducer::onSound(AVFrame* frame, ProducerSink& sink) {
  if (frame->sample_rate <= 0 || frame->nb_samples <= 0) return true;
  double ms = frameMs(frame, audioIndex_);
  if (soundTargetMs_ >= 0) {
    // Sound starts exactly at the target: whole frames before it are dropped, the one
    // across it is cut.
    if (ms >= 0 && ms < soundTargetMs_ - kSameTimeMs) {
      const int64_t skip = std::llround((soundTargetMs_ - ms) * frame->sample_rate / 1000.0);
      if (skip >= frame->nb_samples) return true;
      if (skip > 0) {
        AVFrame* cut = av_frame_alloc();
        cut->format = frame->format;
        cut->sample_rate = frame->sample_rate;
        cut->nb_samples = frame->nb_samples - int(skip);
        av_channel_layout_copy(&cut->ch_layout, &frame->ch_layout);
        if (av_frame_get_buffer(cut, 0) < 0) {
          av_frame_free(&cut);
          return true;
        }
        av_samples_copy(cut->extended_data, frame->extended_data, 0, int(skip), cut->nb_samples,
                        frame->ch_layout.nb_channels, AVSampleFormat(frame->format));
        av_frame_unref(frame);
        av_frame_move_ref(frame, cut);
        av_frame_free(&cut);
      }
      ms = soundTargetMs_;
    }
    soundTargetMs_ = -1;  // later frames follow on
  }
  if (ms < 0) ms = soundNextMs_;
  if (ms > soundNextMs_ + kSoundGapMs) {
    if (!silence(ms - soundNextMs_, sink)) return false;
    soundNextMs_ = ms;
  }
  soundNextMs_ += frame->nb_samples * 1000.0 / frame->sample_rate;
  return resample(frame, sink);
}

bool FfmpegProducer::receive(AVCodecContext* context, ProducerSink& sink) {
  while (avcodec_receive_frame(context, frame_) >= 0) {
    const bool more = context == video_ ? onPicture(frame_, sink) : onSound(frame_, sink);
    av_frame_unref(frame_);
    if (!more) return false;
  }
  return true;
}

void FfmpegProducer::finish(ProducerSink& sink) {
  for (AVCodecContext* context : {video_, audio_}) {
    if (!context) continue;
    avcodec_send_packet(context, nullptr);
    if (!receive(context, sink)) return;
  }
  if (holding_) {  // the target lies past the last picture: that one stays
    holding_ = false;
    seeking_ = false;
    if (!emitPicture(held_, std::max(frameMs(held_, videoIndex_), 0.0), sink)) return;
  }
  resample(nullptr, sink);
}

bool FfmpegProducer::produce(ProducerSink& sink) {
  touched_ = true;
  const int r = av_read_frame(format_, packet_);
  if (r < 0) {
    if (cancelled()) return false;  // closing
    finish(sink);
    return false;
  }
  AVCodecContext* context = packet_->stream_index == videoIndex_   ? video_
                            : packet_->stream_index == audioIndex_ ? audio_
                                                                   : nullptr;
  // A refused push means a restart or closing, which the worker handles next.
  if (context && avcodec_send_packet(context, packet_) >= 0) receive(context, sink);
  av_packet_unref(packet_);
  return true;
}

}  // namespace

Producers OpenFfmpegProducers(const std::string& path, StreamInfo* info, std::string* error) {
  auto open = [&](StreamInfo* into) {
    auto producer = std::make_unique<FfmpegProducer>();
    std::string why;
    if (!producer->open(path, into, &why)) {
      if (error) *error = why.empty() ? "cannot open the file" : why;
      producer.reset();
    }
    return producer;
  };
  std::unique_ptr<FfmpegProducer> first = open(info);
  if (!first) return {};
  if (!info->hasAudio || !info->hasVideo) {
    first->keepOnly(info->hasVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);
    return info->hasVideo ? Producers{nullptr, std::move(first)} : Producers{std::move(first), nullptr};
  }
  // Sound and pictures each through a reader of their own, wherever the file keeps them.
  StreamInfo again;
  std::unique_ptr<FfmpegProducer> second = open(&again);
  if (!second) return {};
  first->keepOnly(AVMEDIA_TYPE_VIDEO);
  second->keepOnly(AVMEDIA_TYPE_AUDIO);
  return {std::move(second), std::move(first)};
}

}  // namespace ksx::media
