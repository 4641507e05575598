#pragma once
// Playing a Metafile object's picture: the records of its enhanced metafile drawn on
// our canvas, its frame stretched over a target rectangle.
#include "base/geometry.h"
#include "document/picture_block.h"

namespace ksx {

class Canvas;
class FontCache;

class MetafilePlayer {
 public:
  MetafilePlayer(Canvas& canvas, FontCache& fonts) : canvas_(canvas), fonts_(fonts) {}

  // Plays `metafile` so that its frame fills `target`; a target whose left lies right of
  // its right (or top below bottom) mirrors the picture. Records that do not fit their
  // data are left out, and a record whose size runs past the data ends the play. The
  // canvas keeps its clip, pen and brush. False when there is no picture to play.
  bool play(const MetafileBlock& metafile, const Rect& target);

 private:
  Canvas& canvas_;
  FontCache& fonts_;
};

inline bool PlayMetafile(Canvas& canvas, FontCache& fonts, const MetafileBlock& metafile,
                         const Rect& target) {
  return MetafilePlayer(canvas, fonts).play(metafile, target);
}

}  // namespace ksx
