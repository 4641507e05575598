#pragma once
// The display list: what is on stage, each object placed at a depth of its parent
// clip, with the clips' own timelines and the buttons' states.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/swf_movie.h"

namespace ksx::swf {

struct Object;

enum class DisplayKind : uint8_t { Shape, Morph, Text, EditText, Button, Clip };

enum class ButtonPhase : uint8_t { Idle, OverUp, OverDown, OutDown };

// Timeline depths are stored shifted by this, so that depths scripts give (0 and up)
// sort above them.
inline constexpr int32_t kTimelineDepthOffset = -16384;

struct DisplayObject {
  DisplayKind kind = DisplayKind::Shape;
  uint16_t characterId = 0;
  const Character* character = nullptr;
  DisplayObject* parent = nullptr;
  int32_t depth = 0;
  Matrix matrix;
  ColourTransform colour;
  uint16_t ratio = 0;
  std::string name;
  int32_t clipDepth = 0;  // a mask over the depths above it up to this one
  bool visible = true;
  bool scriptMoved = false;   // scripts changed its placement: the timeline no longer does
  bool fromScript = false;    // made by a script (duplicate, attach, create)
  int32_t placeFrame = -1;    // the parent's frame whose command placed it
  uint64_t bornTick = 0;      // the stage tick it appeared in: it first advances on the next
  Object* object = nullptr;   // its script object, for clips, buttons and text fields
  // What scripts set as _xscale, _yscale and _rotation, kept exact between reads.
  double xScale = 100, yScale = 100, rotation = 0;

  // Clips.
  const Timeline* timeline = nullptr;
  std::map<int32_t, std::unique_ptr<DisplayObject>> children;  // by depth
  uint32_t frame = 0;  // 0-based current frame
  bool playing = true;
  bool removed = false;
  std::vector<ClipAction> clipActions;
  std::vector<bool> framesRun;  // init actions already run, by frame
  // Buttons.
  ButtonPhase phase = ButtonPhase::Idle;
  // Dynamic text.
  std::string text;
  // Morph geometry at the current ratio.
  std::shared_ptr<const ShapeGeometry> morphGeometry;
  uint16_t morphRatio = 0xFFFF;

  bool isClip() const { return kind == DisplayKind::Clip; }
  DisplayObject* child(int32_t d) {
    auto it = children.find(d);
    return it == children.end() ? nullptr : it->second.get();
  }
  // Matrix from this object's space to the stage (twips).
  Matrix worldMatrix() const { return parent ? parent->worldMatrix() * matrix : matrix; }
  size_t nestingDepth() const { return parent ? parent->nestingDepth() + 1 : 0; }
};

}  // namespace ksx::swf
