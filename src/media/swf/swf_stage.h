/*
 * Runs one movie: a root display object built from the shared Movie, a script Vm, and the host
 * callbacks. Input methods update hover, press, drag and focus, then queue actions and handlers in
 * pending_ and drain them with runPending before returning. The Vm calls back through the
 * StageHooks overrides to move clips, read properties and test hits. Raw object pointers such as
 * hover_, pressed_, drag_ and focus_ can outlive their objects, so code checks them with live()
 * before use. Removed objects stay in removed_ so such pointers are not freed while still held.
 */
#pragma once
// The stage: the movie's display list and clock, its scripts and events, the mouse and
// keys, sounds, and the frame drawn from it.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "media/swf/as_vm.h"
#include "media/swf/swf_display.h"
#include "media/swf/swf_scene.h"

namespace ksx::swf {

// Clips inside clips deeper than this, or more objects than this on stage, are not made.
inline constexpr size_t kMaxNesting = 64;
inline constexpr size_t kMaxDisplayObjects = 100'000;

// Host services the stage calls out to, plus the sound output, which may be null, and a seed
// value.
struct StageCallbacks {
  std::function<void(std::string_view url, std::string_view target)> getUrl;
  std::function<void(std::string_view what)> unsupported;
  std::function<void(std::string_view text)> trace;
  std::function<double()> wallClockMs;  // milliseconds since 1970, for Date
  SoundOutput* sound = nullptr;
  uint32_t seed = 1;
};

// The Vm reaches the display list only through these StageHooks overrides.
class Stage final : public StageHooks {
 public:
  Stage(std::shared_ptr<const Movie> movie, StageCallbacks callbacks);
  ~Stage() override;

  const Movie& movie() const { return *movie_; }
  Vm& vm() { return *vm_; }
  DisplayObject* root() override { return root_.get(); }

  // One frame of the movie clock at `timeMs` (milliseconds since it started).
  void tick(double timeMs);
  // Set by the host, together with quality.
  bool loop = true;
  Quality quality = Quality::High;

  // Input in stage twips.
  void mouseMove(PointF p);
  void mouseDown(PointF p);
  void mouseUp(PointF p);
  void keyDown(int code, int ascii);
  void keyUp(int code);
  bool mouseShown() const { return mouseShown_; }

  // The frame to draw, `view` mapping stage twips to output pixels.
  void buildScene(Scene& scene, const Matrix& view);

  // StageHooks.
  Object* objectFor(DisplayObject* d) override;
  void gotoFrame(DisplayObject* clip, int64_t frame, bool play) override;
  bool gotoLabel(DisplayObject* clip, std::string_view label, bool play) override;
  void setPlaying(DisplayObject* clip, bool playing) override;
  Value clipProperty(DisplayObject* d, int index) override;
  void setClipProperty(DisplayObject* d, int index, const Value& v) override;
  void getUrl(std::string_view url, std::string_view target) override;
  DisplayObject* duplicateClip(DisplayObject* clip, std::string_view name, int32_t depth) override;
  DisplayObject* attachClip(DisplayObject* parent, std::string_view linkage, std::string_view name, int32_t depth) override;
  void removeClip(DisplayObject* clip) override;
  void startDrag(DisplayObject* clip, bool lockCenter) override;
  void stopDrag() override { drag_ = nullptr; }
  bool hitTest(DisplayObject* clip, double x, double y, bool shape) override;
  bool hitTestClip(DisplayObject* a, DisplayObject* b) override;
  // Any quality other than Low becomes Low, so toggling from a third value lands on Low, not High.
  void toggleQuality() override { quality = quality == Quality::Low ? Quality::High : Quality::Low; }
  void stopSounds() override;
  double timeMs() override { return timeMs_; }
  double wallClockMs() override;
  void unsupported(std::string_view what) override;
  void trace(std::string_view text) override;
  // Reports keys currently held: the input keyDown inserts into keys_ and keyUp erases from it.
  bool keyDown(int code) override { return keys_.count(code) > 0; }
  int lastKey() override { return lastKey_; }
  int lastAscii() override { return lastAscii_; }
  void setMouseShown(bool shown) override { mouseShown_ = shown; }

 private:
  // One queued script job. Button actions fill actions and target with the button's parent.
  // Handlers fill target, function and self.
  struct Pending {
    std::span<const uint8_t> actions;
    DisplayObject* target = nullptr;
    Value function;
    Object* self = nullptr;
  };

  DisplayObject* instantiate(DisplayObject* parent, uint16_t id, int32_t depth, const PlaceCommand* place, int32_t frame);
  void place(DisplayObject* clip, const PlaceCommand& cmd, uint32_t frame);
  void remove(DisplayObject* d);
  void runFrame(DisplayObject* clip, uint32_t frame);
  void advance(DisplayObject* clip);
  void seek(DisplayObject* clip, uint32_t frame);
  void runPending();
  void queueEvent(DisplayObject* d, uint32_t event, std::string_view handler);
  void queueEventEverywhere(DisplayObject* d, uint32_t event, std::string_view handler);
  void notifyListeners(Object* broadcaster, std::string_view handler);
  void startSound(uint16_t id, const SoundInfo& info);
  void streamBlock(DisplayObject* clip, std::span<const uint8_t> data);
  void setButtonPhase(DisplayObject* button, ButtonPhase phase, uint16_t condition);
  void showButtonState(DisplayObject* button);
  DisplayObject* findInteractive(DisplayObject* clip, PointF p);
  bool hasMouseHandlers(DisplayObject* clip);
  bool contains(DisplayObject* d, PointF stagePoint, bool hitArea);
  TwipsRect boundsOf(DisplayObject* d, const Matrix& m);
  const ShapeGeometry* geometryOf(DisplayObject* d);
  void updateHover();
  void syncEditTexts(DisplayObject* clip);
  void emit(Scene& scene, DisplayObject* d, const Matrix& m, const ColourTransform& c, bool mask);
  void emitText(Scene& scene, DisplayObject* d, const Matrix& m, const ColourTransform& c);
  void emitEditText(Scene& scene, DisplayObject* d, const Matrix& m, const ColourTransform& c);
  // Null gives false. Any other pointer must still be in live_, so a pointer to an object no
  // longer in live_ is never dereferenced.
  bool live(DisplayObject* d) const { return d && live_.count(d); }

  std::shared_ptr<const Movie> movie_;
  StageCallbacks callbacks_;
  std::unique_ptr<Vm> vm_;
  std::unique_ptr<DisplayObject> root_;
  std::vector<std::unique_ptr<DisplayObject>> removed_;  // freed at the next tick
  // The set live() checks pointers against.
  std::unordered_set<DisplayObject*> live_;
  // Filled by input and button transitions, and drained by runPending at the end of each input
  // method, so scripts run after the triggering state change.
  std::vector<Pending> pending_;
  std::set<std::string> reported_;
  std::set<uint16_t> initDone_;
  std::map<uint16_t, double> soundEnds_;  // event sounds playing, until when
  uint64_t tick_ = 0;
  double timeMs_ = 0;
  PointF mouse_;
  bool mouseDown_ = false;
  bool mouseShown_ = true;
  DisplayObject* hover_ = nullptr;
  // The object under the pointer when the button went down. It is cleared on mouse up.
  DisplayObject* pressed_ = nullptr;
  // Cleared only by stopDrag. mouseMove skips it once it is no longer live.
  DisplayObject* drag_ = nullptr;
  // Added to the pointer position, in the dragged object's parent coordinates, on each move.
  PointF dragOffset_;
  DisplayObject* focus_ = nullptr;  // the input text field typed into
  std::set<int> keys_;
  // keyUp updates lastKey_ but leaves lastAscii_ from the last keyDown.
  int lastKey_ = 0, lastAscii_ = 0;
  bool draining_ = false;
};

}  // namespace ksx::swf
