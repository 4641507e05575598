/*
 * Composes one frame of each step effect. Parts of the new picture are written into a frame that
 * keeps its earlier contents, and the function returns the rectangle that may have changed.
 * ComposeStep checks the effect number and step count, wraps the pictures and the numbers N and k
 * in a Step, and picks a composer from a table by effect − 1. Wipes copy rows or columns to the
 * same place they hold in the new picture. Slides take them from the opposite edge, so the new
 * page seems to move in. Blinds fill bands, while the dissolve and the cross-fade rewrite the
 * whole frame from both pictures.
 */
#include "render/transitions/step_effects.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ksx {
namespace {

struct Step {
  const StepPictures& p;
  int64_t n;  // steps
  int64_t k;  // remaining
  // Steps taken so far: 0 on the first composed tick, N on the last.
  int64_t s() const { return n - k; }
  int32_t w() const { return p.frame.width; }
  int32_t h() const { return p.frame.height; }
  // (s + extra) × (size / N), limited to the picture.
  int32_t count(int64_t extra, int32_t size) const {
    // size / n is whole-number division, so each step adds a fixed share. For example, height 600
    // and N 20 give 30 rows per step, and at s 5 with extra 2 that is 210 rows. At s = N the
    // result is (20 + 2) × 30 = 660, which the clamp cuts to 600.
    return int32_t(std::clamp<int64_t>((s() + extra) * (size / n), 0, size));
  }
};

// Storage rows of the new picture from `from` onwards onto the frame's rows from `to`.
void CopyRows(const Step& st, int32_t to, int32_t from, int32_t count) {
  // A count of zero or less copies nothing; it comes from count() early on or from an empty band
  // in Blinds.
  if (count > 0)
    std::memcpy(st.p.frame.row(to), st.p.newPicture.row(from), size_t(count) * size_t(st.w()) * 4);
}

void CopyColumns(const Step& st, int32_t to, int32_t from, int32_t count) {
  if (count <= 0) return;
  // Columns are copied row by row, because a column strip is not contiguous; `to` and `from` are
  // pixel offsets within each row.
  for (int32_t r = 0; r < st.h(); ++r)
    std::memcpy(st.p.frame.row(r) + to, st.p.newPicture.row(r) + from, size_t(count) * 4);
}

// No columns gives an empty rectangle, so nothing is repainted.
Rect Columns(const Step& st, int32_t left, int32_t count) { return count > 0 ? Rect{left, 0, left + count, st.h()} : Rect{}; }
Rect WholeFrame(const Step& st) { return {0, 0, st.w(), st.h()}; }

// Which mask bytes show the new page at threshold t.
std::array<bool, 256> NewPageBytes(const TransitionMask& mask, int64_t t) {
  std::array<bool, 256> shows{};
  // With threshold 100, bytes 101–255 show the new page, or bytes 0–154 when inverted. As k falls
  // the threshold falls, so more bytes pass.
  for (int b = 0; b < 256; ++b) shows[size_t(b)] = mask.inverted ? b < 255 - t : b > t;
  return shows;
}

void DissolveTiled(const Step& st, const TransitionMask& mask, const std::array<bool, 256>& shows) {
  const size_t mw = size_t(mask.width), mh = size_t(mask.height);
  for (int32_t r = 0; r < st.h(); ++r) {
    // The mask repeats down the picture: picture row r uses mask row r mod height.
    const uint8_t* m = mask.bytes.data() + (size_t(r) % mh) * mw;
    const uint32_t* o = st.p.oldPicture.row(r);
    const uint32_t* n = st.p.newPicture.row(r);
    uint32_t* out = st.p.frame.row(r);
    size_t j = 0;
    for (int32_t c = 0; c < st.w(); ++c) {
      out[c] = shows[m[j]] ? n[c] : o[c];
      // The mask also repeats across the picture. A 4-wide mask on a 10-pixel row uses bytes
      // 0,1,2,3,0,1,2,3,0,1.
      if (++j == mw) j = 0;
    }
  }
}

// Runs of bytes, each mask column's run starting at its byte offset in the row, so a
// run may begin or end inside a pixel; runs overlap and the later one wins.
void DissolveStretched(const Step& st, const TransitionMask& mask, const std::array<bool, 256>& shows) {
  const int64_t w = st.w(), h = st.h(), mw = mask.width, mh = mask.height;
  const double x = double(w) / double(mw);
  // x is how many pixels one mask column covers. For w 800 and mw 100, x is 8, so each run is 36
  // bytes (9 pixels) and starts 32 bytes after the previous one.
  int64_t run = int64_t(4 * (x + 1));
  if (run < 4 || w == mw) run = 4;
  const int64_t total = 4 * w * h;
  uint8_t* out = st.p.frame.bytes();
  const uint8_t* o = st.p.oldPicture.bytes();
  const uint8_t* n = st.p.newPicture.bytes();
  for (int64_t r = 0; r < h; ++r) {
    // Row 0 uses mask row 0, and row r uses mask row mh / h × (r − 1), kept below mh. For h 600
    // and mh 100, row 7 uses mask row 1.
    const int64_t maskRow = r == 0 ? 0 : std::min(int64_t(double(mh) / double(h) * double(r - 1)), mh - 1);
    const uint8_t* m = mask.bytes.data() + maskRow * mw;
    for (int64_t j = 0; j < mw; ++j) {
      const int64_t at = int64_t(double(4 * w * r) + 4 * x * double(j));
      // A run that would pass the end of the frame is not copied at all, not even in part.
      if (at + run > total) continue;
      std::memcpy(out + at, (shows[m[j]] ? n : o) + at, size_t(run));
    }
  }
}

Rect MaskDissolve(const Step& st) {
  const TransitionMask* mask = st.p.mask;
  // Without a usable mask the frame is left as it was and nothing is reported changed.
  if (!mask || !mask->usable()) return {};
  // The division comes first: N 20 gives 12 per step, so k 20 gives threshold 240 and k 0 gives
  // threshold 0.
  const auto shows = NewPageBytes(*mask, 255 / st.n * st.k);
  if (mask->stretched)
    DissolveStretched(st, *mask, shows);
  else
    DissolveTiled(st, *mask, shows);
  return WholeFrame(st);
}

Rect WipeDown(const Step& st) {
  const int32_t c = st.count(2, st.h());
  // The new picture's last c storage rows go to the same storage rows of the frame.
  CopyRows(st, st.h() - c, st.h() - c, c);
  return ScreenRows(st.p.frame, st.h() - c, st.h());
}

Rect WipeUp(const Step& st) {
  const int32_t c = st.count(2, st.h());
  CopyRows(st, 0, 0, c);
  return ScreenRows(st.p.frame, 0, c);
}

Rect WipeRight(const Step& st) {
  const int32_t c = st.count(1, st.w());
  CopyColumns(st, 0, 0, c);
  return Columns(st, 0, c);
}

Rect WipeLeft(const Step& st) {
  const int32_t c = st.count(1, st.w());
  CopyColumns(st, st.w() - c, st.w() - c, c);
  return Columns(st, st.w() - c, c);
}

Rect SlideDown(const Step& st) {
  const int32_t c = st.count(2, st.h());
  // The new picture's first c storage rows land in the frame's last c, so the new page's edge
  // moves along as c grows.
  CopyRows(st, st.h() - c, 0, c);
  return ScreenRows(st.p.frame, st.h() - c, st.h());
}

Rect SlideUp(const Step& st) {
  const int32_t c = st.count(2, st.h());
  CopyRows(st, 0, st.h() - c, c);
  return ScreenRows(st.p.frame, 0, c);
}

Rect SlideRight(const Step& st) {
  const int32_t c = st.count(1, st.w());
  // The new picture's last c columns land in the frame's first c.
  CopyColumns(st, 0, st.w() - c, c);
  return Columns(st, 0, c);
}

Rect SlideLeft(const Step& st) {
  const int32_t c = st.count(1, st.w());
  CopyColumns(st, st.w() - c, 0, c);
  return Columns(st, st.w() - c, c);
}

// Bands of N rows from the bottom; `fromTop` fills each band from its top row down.
Rect Blinds(const Step& st, bool fromTop) {
  // A band is N rows tall, so no more than N rows of it can fill.
  const int64_t s = std::min(st.s(), st.n);
  if (s <= 0) return {};
  for (int64_t band = 0; band < st.h(); band += st.n) {
    // With N 20 and s 5, band 0 fills rows 15–19 when fromTop, else rows 0–4. The clamp trims the
    // last band when the height is not a multiple of N.
    const int64_t first = fromTop ? band + st.n - s : band;
    const int64_t from = std::clamp<int64_t>(first, 0, st.h()), to = std::clamp<int64_t>(first + s, 0, st.h());
    CopyRows(st, int32_t(from), int32_t(from), int32_t(to - from));
  }
  return WholeFrame(st);
}

Rect BlindsUp(const Step& st) { return Blinds(st, false); }
Rect BlindsDown(const Step& st) { return Blinds(st, true); }

Rect CrossFade(const Step& st) {
  // The new page's weight grows with the step: N 20 and s 10 give 12 × 10 = 120 of 255.
  const uint32_t a = uint32_t(std::min<int64_t>(255, 255 / st.n * st.s()));
  const size_t count = st.p.frame.pixels.size();
  const uint32_t* o = st.p.oldPicture.pixels.data();
  const uint32_t* n = st.p.newPicture.pixels.data();
  uint32_t* out = st.p.frame.pixels.data();
  for (size_t i = 0; i < count; ++i) {
    // Blue and red mixed together in one word, green on its own.
    const uint32_t rb = ((o[i] & 0xFF00FF) * (255 - a) + (n[i] & 0xFF00FF) * a) >> 8 & 0xFF00FF;
    const uint32_t g = ((o[i] & 0xFF00) * (255 - a) + (n[i] & 0xFF00) * a) >> 8 & 0xFF00;
    // The top byte is kept from the old picture.
    out[i] = (o[i] & 0xFF000000u) | rb | g;
  }
  return WholeFrame(st);
}

using StepComposer = Rect (*)(const Step&);
// The order must match effect numbers 1–12, because ComposeStep indexes this table by effect − 1.
constexpr StepComposer kComposers[] = {MaskDissolve, WipeDown,   WipeUp,    WipeRight,  WipeLeft,  SlideDown,
                                       SlideUp,      SlideRight, SlideLeft, BlindsUp,   BlindsDown, CrossFade};
static_assert(std::size(kComposers) == kFirstContinuousEffect - 1);

}  // namespace

Rect ComposeStep(int32_t effect, const StepPictures& pictures, int64_t steps, int64_t remaining) {
  // Requiring at least one step keeps the divisions by N in count(), the dissolve threshold and
  // the cross-fade from dividing by zero.
  if (!IsStepEffect(effect) || steps < 1) return {};
  return kComposers[effect - 1](Step{pictures, steps, remaining});
}

}  // namespace ksx
