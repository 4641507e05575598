#pragma once
// What expression functions need from the running player: its window, its objects, the
// file system, the song list, the machine. The player window implements this and
// becomes the evaluator's owner; every answer defaults to "nothing there", which is
// also what the functions give when an evaluator has no owner at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

enum class WindowMetric {
  MouseX,             // cursor, client coordinates
  MouseY,
  MouseLeftButton,    // 1 while down
  MouseRightButton,
  MouseMiddleButton,
  OuterWidth,         // player window with its frame
  OuterHeight,
  ClientWidth,
  ClientHeight,
  OuterX,             // screen position of the outer left and top edges
  OuterY,
  ScreenWidth,
  ScreenHeight,
  WorkAreaWidth,
  WorkAreaHeight,
  IsMaximized,        // the player window, or the backdrop window when one shows
  IsMinimized,
  ScreenColors,       // bits per pixel
};

enum class ObjectMetric {
  X,               // object rectangle on the page
  Y,
  Width,
  Height,
  Visible,         // 1 when visible
  ImageScrollX,    // scroll offset of an image view
  ImageScrollY,
  ImageWidth,      // the image as displayed, after rotation
  ImageHeight,
  ScrollBarSize,   // vertical scroll bar width of an image or list view
  ImageOpacity,    // opacity x 100, truncated
};

struct SystemVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
};

struct MemoryStatus {
  uint64_t totalBytes = 0;
  uint64_t availableBytes = 0;
};

class EvaluatorHost {
 public:
  virtual ~EvaluatorHost() = default;

  // Path macros replaced ("<SrcDir>\a.txt" -> "C:\demo\a.txt").
  virtual std::string expandPath(std::string_view text) { return std::string(text); }
  // An expanded document path as a path of this machine; none when it cannot be.
  virtual std::optional<std::string> resolveFile(std::string_view documentPath) {
    (void)documentPath;
    return std::nullopt;
  }
  // A message box with an OK button.
  virtual void showMessage(std::string_view text) { (void)text; }

  virtual double windowMetric(WindowMetric metric) {
    (void)metric;
    return 0;
  }
  // `objectName` is looked up as commands look up their object; 0 when none matches.
  virtual double objectMetric(ObjectMetric metric, std::string_view objectName) {
    (void)metric;
    (void)objectName;
    return 0;
  }
  // `param` arrives lower-cased and trimmed: "fullscreen", "loop", "mute", "time", "frame".
  virtual double videoParam(std::string_view objectName, std::string_view param) {
    (void)objectName;
    (void)param;
    return 0;
  }

  // Song list element, 1-based; none outside 1..count.
  virtual std::optional<std::string> songListItem(int64_t index) {
    (void)index;
    return std::nullopt;
  }
  // Owner name of the script most recently started.
  virtual std::string currentObject() { return {}; }

  // A function or command this player does not do yet was called ("function proctype").
  virtual void unsupported(std::string_view what) { (void)what; }

  virtual std::optional<SystemVersion> systemVersion() { return std::nullopt; }
  virtual std::optional<MemoryStatus> physicalMemory() { return std::nullopt; }
  virtual double processorMhz() { return 0; }
  virtual std::string processorDescription() { return {}; }
};

}  // namespace ksx
