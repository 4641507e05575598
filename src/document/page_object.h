#pragma once
// One record type for everything placed on a page; `kind` decides which fields matter.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "document/font_record.h"
#include "document/object_kind.h"
#include "document/object_runtime.h"
#include "document/picture_block.h"
#include "document/script.h"

namespace ksx {

inline constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Image view and edit-box settings stored in one block.
struct SettingsV {
  int32_t v1 = 0;  // flag
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t v2 = 0, v3 = 0, v4 = 0;  // flags
  int32_t v5 = 0;
  int32_t v6 = 0, v7 = 0;  // flags
  int32_t v8 = 0;
  int32_t v9 = 0;  // flag
  friend bool operator==(const SettingsV&, const SettingsV&) = default;
};

// A value a record held before the reader changed it (version fix-ups, a refused
// face name), kept so the record can be written back exactly as it was stored.
using StoredValue = std::variant<int64_t, double, std::string>;

struct PageObject {
  ObjectKind kind = ObjectKind::None;
  int32_t formMarker = 0;  // negative: the new record form (the real kind follows)
  Rect rect;
  std::string name;
  std::string caption;

  int32_t action = 0;
  std::string actionTarget, actionParameters;
  std::string actionExtra1, actionExtra2, actionExtra3;

  int32_t param1 = 0, param2 = 0, param3 = 0, param4 = 0, param5 = 0;
  std::string hoverTarget;
  int32_t hoverAction = 0;
  std::string pressTarget;
  int32_t pressAction = 0;
  std::string pressTarget2;
  int32_t pressAction2 = 0;
  int32_t clickable = 0;
  int32_t isReference = 0;

  int32_t hidden = 0;
  int32_t initiallyHidden = 0;
  int32_t drawable = 1;
  int32_t option1 = 0, option2 = 0, option3 = 0, option4 = 0, option5 = 0, option6 = 0;
  double opacity = 0.5;
  int32_t option7 = 0;
  uint32_t colourD = 0;

  // Appearance block (absent for references).
  int32_t style1 = 0, style2 = 0, style3 = 0;
  uint32_t colourA = Rgb(255, 255, 255);
  uint32_t colourB = 0;
  uint32_t colourC = Rgb(255, 255, 255);
  std::optional<PictureBlock> picture1, picture2, picture3, mask;
  int32_t pictureExtra1 = 0, pictureExtra2 = 0, pictureExtra3 = 0, pictureExtra4 = 0;
  std::array<std::string, 3> appearanceTexts;  // stored, not used
  std::array<int32_t, 6> appearanceValues{};   // stored, not used

  std::vector<Point> points;
  std::vector<Point> extraPoints;
  int32_t pointsExtra1 = 0, pointsExtra2 = 0;
  std::vector<std::string> members;
  FontRecord font;
  std::optional<MetafileBlock> metafile;
  std::array<Script, 6> scripts;  // slot n is scripts[n - 1]
  int32_t timerId = 0;
  std::vector<uint8_t> gifData;
  int32_t hasComment = 0;
  std::string comment;
  SettingsV settingsV;

  std::map<std::string, StoredValue> stored;

  ObjectRuntime run;

  Script& script(int slot) { return scripts[size_t(slot - 1)]; }
  const Script& script(int slot) const { return scripts[size_t(slot - 1)]; }
  bool newForm() const { return formMarker < 0; }
  friend bool operator==(const PageObject&, const PageObject&) = default;
};

}  // namespace ksx
