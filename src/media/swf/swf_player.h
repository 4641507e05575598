#pragma once
// A movie as the Flash object's host drives it: loading, the clock, drawing into a
// surface of the object's size (the movie scaled to fit, centred), mouse and keys,
// frames, variables, quality, background and loop. No drawing library shows here:
// drawing is done by the swf module, loaded on first use.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/pixels.h"
#include "media/swf/swf_file.h"
#include "media/swf/swf_scene.h"
#include "media/swf/swf_sound.h"

namespace ksx::swf {

class Stage;
struct Movie;

struct SwfPlayerHost {
  // fscommand(command, arguments) from the movie ("FSCommand:" addresses).
  std::function<void(std::string_view command, std::string_view arguments)> fsCommand;
  // getURL(url, window) for any other address.
  std::function<void(std::string_view url, std::string_view window)> getUrl;
  // What the movie uses that this player does not do, once per feature.
  std::function<void(std::string_view what)> unsupported;
  SoundOutput* sound = nullptr;  // null: sounds are skipped
  std::function<double()> wallClockMs;  // for Date; the system clock when empty
  uint32_t seed = 1;                     // random numbers
};

class SwfPlayer {
 public:
  // None when the data is not a movie.
  static std::unique_ptr<SwfPlayer> Load(std::span<const uint8_t> file, SwfPlayerHost host);
  ~SwfPlayer();

  const SwfHeader& header() const;
  // The size of the surfaces render() fills.
  void setViewSize(int32_t width, int32_t height);
  // Runs the movie up to `ms` milliseconds after it was loaded, frame by frame at its
  // rate (a host that falls far behind skips frames rather than running them all).
  void advanceTo(double ms);
  // Fills `target` (resized to the view size) with the current frame. False when the
  // renderer cannot be loaded: the surface then holds the background colour only.
  bool render(Surface32& target);

  void play();
  void stop();
  bool isPlaying() const;
  void back();
  void forward();
  void rewind();
  void setLoop(bool loop);
  int32_t frameNum() const;  // 0-based
  void setFrameNum(int32_t frame);
  int32_t totalFrames() const;

  // Variables by path ("score", "_root.a.b", "/clip:x"); "" when undefined.
  std::string getVariable(std::string_view path);
  void setVariable(std::string_view path, std::string_view value);

  // "LOW", "MEDIUM", "HIGH", "BEST" (also "AUTOLOW" and "AUTOHIGH", as LOW and HIGH).
  void setQuality(std::string_view quality);
  std::string quality() const;
  void setBackground(std::optional<uint32_t> rgb);  // 0xRRGGBB; none: the movie's own
  uint32_t background() const;                      // 0xRRGGBB

  // Input in view pixels; key codes are Windows virtual keys.
  void mouseMove(int32_t x, int32_t y);
  void mouseDown(int32_t x, int32_t y);
  void mouseUp(int32_t x, int32_t y);
  void keyDown(int code, int ascii);
  void keyUp(int code);
  bool cursorShown() const;

  // The scene of the current frame, for tests and benchmarks that draw it themselves.
  const Scene& scene();

 private:
  SwfPlayer() = default;
  Matrix view() const;
  PointF toStage(int32_t x, int32_t y) const;

  std::shared_ptr<const Movie> movie_;
  std::unique_ptr<Stage> stage_;
  SwfPlayerHost host_;
  int32_t width_ = 0, height_ = 0;
  double frameMs_ = 1000.0 / 12;
  double clockMs_ = 0;
  int64_t framesRun_ = 0;
  std::optional<uint32_t> background_;
  Scene scene_;
  void* renderer_ = nullptr;
};

}  // namespace ksx::swf
