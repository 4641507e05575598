// Any bytes as a movie: read, played for a few frames with the mouse and keys going,
// variables read and written by path, and drawn small. Nothing may crash, hang or
// allocate without bound; whatever the movie asks for beyond the player is skipped.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "media/swf/swf_player.h"

// The swf module is closed at exit, and cairo with it unless the program itself holds
// cairo: its caches would then be reported as leaks of every input that draws.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return cairo_version() > 0 ? 0 : 1; }
// Fontconfig, which cairo asks for the fonts of text fields, keeps its caches for good.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ksx::swf;
  SwfPlayerHost host;
  host.wallClockMs = [] { return 1.0e12; };
  auto player = SwfPlayer::Load(std::span<const uint8_t>(data, size), std::move(host));
  if (!player) return 0;
  player->setViewSize(48, 36);
  ksx::Surface32 surface;
  for (int frame = 1; frame <= 4; ++frame) {
    player->mouseMove(frame * 10, frame * 7);
    if (frame == 2) player->mouseDown(20, 14);
    if (frame == 3) player->mouseUp(20, 14);
    player->keyDown(37 + frame, 'a' + frame);
    player->advanceTo(frame * 1000.0 / 12);
    player->keyUp(37 + frame);
    player->render(surface);
  }
  player->setVariable("_root.a.b", "1");
  (void)player->getVariable("/a:b");
  player->setFrameNum(1);
  player->setQuality("LOW");
  player->render(surface);
  return 0;
}
