#pragma once
// A loaded movie: the header, the dictionary of characters and the timelines (the
// main one and each sprite's) as lists of per-frame commands. Read-only once loaded;
// playing state lives in the display list.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "media/swf/swf_bitmap.h"
#include "media/swf/swf_file.h"
#include "media/swf/swf_shape.h"
#include "media/swf/swf_sound.h"
#include "media/swf/swf_text.h"

namespace ksx::swf {

// Clip events a placed sprite can carry actions for.
enum ClipEvent : uint32_t {
  kEventLoad = 0x0001, kEventEnterFrame = 0x0002, kEventUnload = 0x0004, kEventMouseMove = 0x0008,
  kEventMouseDown = 0x0010, kEventMouseUp = 0x0020, kEventKeyDown = 0x0040, kEventKeyUp = 0x0080,
  kEventData = 0x0100, kEventInitialize = 0x0200, kEventPress = 0x0400, kEventRelease = 0x0800,
  kEventReleaseOutside = 0x1000, kEventRollOver = 0x2000, kEventRollOut = 0x4000, kEventDragOver = 0x8000,
  kEventDragOut = 0x10000, kEventKeyPress = 0x20000, kEventConstruct = 0x40000,
};

struct ClipAction {
  uint32_t events = 0;
  uint8_t keyCode = 0;
  std::span<const uint8_t> actions;
};

struct PlaceCommand {
  uint16_t depth = 0;
  bool move = false;  // changes the object at the depth rather than placing a new one
  std::optional<uint16_t> character;
  std::optional<Matrix> matrix;
  std::optional<ColourTransform> colour;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<uint16_t> clipDepth;
  std::vector<ClipAction> clipActions;
};

struct RemoveCommand {
  uint16_t depth = 0;
};

struct ActionCommand {
  std::span<const uint8_t> actions;
};

// Runs once, before the frame's own actions, the first time the frame is reached.
struct InitActionCommand {
  uint16_t sprite = 0;
  std::span<const uint8_t> actions;
};

struct SoundCommand {
  uint16_t sound = 0;
  SoundInfo info;
};

struct StreamBlockCommand {
  std::span<const uint8_t> data;
};

using FrameCommand =
    std::variant<PlaceCommand, RemoveCommand, ActionCommand, InitActionCommand, SoundCommand, StreamBlockCommand>;

struct Timeline {
  std::vector<std::vector<FrameCommand>> frames;
  std::vector<std::pair<std::string, uint16_t>> labels;  // name, 0-based frame
  std::optional<StreamHead> stream;

  size_t frameCount() const { return std::max<size_t>(1, frames.size()); }
  // The frame of a label, compared without letter case.
  std::optional<uint16_t> labelFrame(std::string_view label) const;
};

struct ShapeCharacter {
  ShapeGeometry geometry;
};
struct MorphCharacter {
  MorphDefinition morph;
};
struct BitmapCharacter {
  std::optional<Bitmap> bitmap;  // none: shown as a placeholder
};
struct SpriteCharacter {
  Timeline timeline;
};

enum ButtonState : uint8_t { kButtonUp = 1, kButtonOver = 2, kButtonDown = 4, kButtonHit = 8 };

struct ButtonRecord {
  uint8_t states = 0;
  uint16_t character = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColourTransform colour;
};

// Transitions a button action can run on.
enum ButtonCondition : uint16_t {
  kIdleToOverUp = 0x0001, kOverUpToIdle = 0x0002, kOverUpToOverDown = 0x0004, kOverDownToOverUp = 0x0008,
  kOverDownToOutDown = 0x0010, kOutDownToOverDown = 0x0020, kOutDownToIdle = 0x0040, kIdleToOverDown = 0x0080,
  kOverDownToIdle = 0x0100,
};

struct ButtonAction {
  uint16_t conditions = 0;
  uint8_t keyCode = 0;  // a key press that runs it, 0 for none
  std::span<const uint8_t> actions;
};

struct ButtonSound {
  uint16_t sound = 0;
  SoundInfo info;
};

struct ButtonCharacter {
  std::vector<ButtonRecord> records;
  std::vector<ButtonAction> actions;
  bool trackAsMenu = false;
  // Sounds for over-up→idle, idle→over-up, over-up→over-down, over-down→over-up.
  std::array<std::optional<ButtonSound>, 4> sounds;
};

struct TextCharacter {
  StaticText text;
};
struct EditTextCharacter {
  EditTextDefinition definition;
};
struct SoundCharacter {
  SoundDefinition definition;
};
struct FontCharacter {
  Font font;
};

using Character = std::variant<ShapeCharacter, MorphCharacter, BitmapCharacter, SpriteCharacter, ButtonCharacter,
                               TextCharacter, EditTextCharacter, SoundCharacter, FontCharacter>;

struct Movie {
  SwfHeader header;
  bool truncated = false;
  std::vector<uint8_t> body;  // the unpacked file: spans below point into it
  std::unordered_map<uint16_t, std::unique_ptr<Character>> dictionary;
  std::map<std::string, uint16_t> exports;  // linkage names, lower-cased
  Timeline timeline;
  Rgba background{255, 255, 255, 255};
  int32_t maxRecursion = 256;
  // What the movie uses that this player does not do, once each.
  std::vector<std::string> unsupported;

  template <class T>
  const T* find(uint16_t id) const {
    auto it = dictionary.find(id);
    return it == dictionary.end() ? nullptr : std::get_if<T>(it->second.get());
  }
  const Character* character(uint16_t id) const {
    auto it = dictionary.find(id);
    return it == dictionary.end() ? nullptr : it->second.get();
  }
};

// None when the data is not a movie at all; a movie cut short keeps what it had.
std::unique_ptr<Movie> LoadMovie(std::span<const uint8_t> file);

}  // namespace ksx::swf
