#pragma once
// What a `Panorama`'s viewer is made from (its fields: document/object_fields/panorama_fields.h).
#include <cstdint>
#include <string>

#include "document/page_object.h"

namespace ksx {

struct PanoramaSettings {
  int32_t width = 0;   // the view: the object's rectangle
  int32_t height = 0;
  std::string file;          // the picture (path macros allowed)
  int32_t fieldOfView = 0;   // degrees
  int32_t columnWarp = 0;    // 0: a quarter of the view's width
  std::string linkTarget;    // the object whose main script the link runs; empty: no link
  int32_t linkColumn = 0;    // panorama column where the link starts
  int32_t linkWidth = 0;
  bool hidden = false;
};

PanoramaSettings PanoramaSettingsOf(const PageObject& object);

}  // namespace ksx
