// The built-in cursor pictures. Each is drawn as a silhouette: '#' is white, 'X' black,
// '.' clear; every clear pixel touching the silhouette becomes black, which gives the
// outline that keeps a cursor visible on light and dark pages alike.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/cursors.h"

namespace ksx {
namespace {

// Builds the player's built-in cursors from character art. FromArt places the art's rows on a
// clear 32 × 32 canvas one pixel in from the top-left, then paints black every clear pixel that
// has a drawn pixel among its eight neighbours. Round shapes come from per-pixel rules through
// Drawn. The four panning arrows all come from one right-pointing arrow through Mirrored and
// Transposed. Combined pictures are made with Overlay. BuiltInCursor maps each resource id to its
// art and a hot spot given in art coordinates, which FromArt shifts by the same one pixel as the
// art.
constexpr int32_t kSide = 32;
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

using Art = std::vector<std::string>;

// The art one pixel in from the top-left, so the outline fits; the hot spot follows.
CursorImage FromArt(const Art& art, Point hot) {
  CursorImage c;
  c.picture.width = c.picture.height = kSide;
  c.picture.pixels.assign(size_t(kSide) * kSide, kClear);
  auto at = [&](int32_t x, int32_t y) -> uint32_t& { return c.picture.pixels[size_t(y) * kSide + size_t(x)]; };
  // Only art rows and columns 0–29 are used (y + 2 < 32), landing at canvas 1–30, so column and
  // row 31 stay free for the outline just as 0 does.
  for (size_t y = 0; y < art.size() && y + 2 < kSide; ++y)
    for (size_t x = 0; x < art[y].size() && x + 2 < kSide; ++x) {
      const char ch = art[y][x];
      // 'X' paints black, and any other character but '.' paints white.
      if (ch != '.') at(int32_t(x) + 1, int32_t(y) + 1) = ch == 'X' ? kBlack : kWhite;
    }
  // The outline test reads this copy, not the picture being changed. Black pixels added during the
  // pass therefore never grow more outline, and the ring stays one pixel wide.
  std::vector<uint32_t> shape = c.picture.pixels;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      if (at(x, y) != kClear) continue;
      bool touches = false;
      for (int32_t dy = -1; dy <= 1 && !touches; ++dy)
        for (int32_t dx = -1; dx <= 1 && !touches; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          // Neighbours off the canvas count as clear. The centre pixel itself is clear here, so it
          // never sets touches.
          touches = nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && shape[size_t(ny) * kSide + size_t(nx)] != kClear;
        }
      if (touches) at(x, y) = kBlack;
    }
  // For example, the arrow's {0, 0} becomes {1, 1}, the first canvas pixel of its art.
  c.hotSpot = {hot.x + 1, hot.y + 1};
  return c;
}

// Art of `side` × `side` pixels from a rule per pixel (round shapes).
template <typename Rule>
Art Drawn(int32_t side, Rule rule) {
  // The rule sets every pixel, so the '.' fill only gives the rows their length.
  Art art(size_t(side), std::string(size_t(side), '.'));
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) art[size_t(y)][size_t(x)] = rule(x, y);
  return art;
}

const Art kArrow = {
    "#",          "##",         "###",        "####",       "#####",      "######",
    "#######",    "########",   "#########",  "##########", "######",     "###.##",
    "##...##",    "#....##",    ".....##",    "......##",   "......##",
};

const Art kQuestion = {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##.."};

const Art kPointingHand = {
    "...##",          "...##",          "...##",          "...##",
    "...##",          "...##X##",       "...##X##X##",    "...##X##X##X#",
    "##.##X##X##X##", "##############", ".#############", "..############",
    "..###########",  "...##########",  "...#########",   "....########",
    "....########",
};

const Art kOpenHand = {
    ".....##",        "..##.##.##",     "..##.##.##",     "..##.##.##.##",
    "..##.##.##.##",  "..##.##.##.##",  "..##.##.##.##",  "..###########",
    "##.##########",  "###.#########",  ".#############", "..############",
    "..###########",  "...##########",  "...#########",   "....########",
    "....########",
};

const Art kClosedHand = {
    "...#######",     "..##X##X##X#",   "..##X##X##X##",  "##.##########",
    "###.#########",  ".############",  "..###########",  "..##########",
    "...#########",   "....#######",
};

const Art kIBeam = {
    "###.###", "...#...", "...#...", "...#...", "...#...", "...#...", "...#...",
    "...#...", "...#...", "...#...", "...#...", "...#...", "...#...", "...#...",
    "...#...", "...#...", "###.###",
};

const Art kHourglass = {
    "###########", ".#########.", ".#XXXXXXX#.", "..#XXXXX#..", "...#XXX#...",
    "....#X#....", ".....#.....", "....###....", "...##X##...", "..##XXX##..",
    ".##XXXXX##.", ".#########.", "###########",
};

const Art kMove = {
    "........#........", ".......###.......", "......#####......", "........#........",
    "........#........", "........#........", "..#.....#.....#..", ".##.....#.....##.",
    "#################", ".##.....#.....##.", "..#.....#.....#..", "........#........",
    "........#........", "........#........", "......#####......", ".......###.......",
    "........#........",
};

const Art kSizeWestEast = {
    "..#...........#..", ".##...........##.", "#################", ".##...........##.",
    "..#...........#..",
};

const Art kSizeNorthSouth = {
    "..#..", ".###.", "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..",
    "..#..", "..#..", "..#..", "..#..", "..#..", "#####", ".###.", "..#..",
};

// `top` laid over `base` with its top-left at `at`; clear pixels of `top` keep `base`.
Art Overlay(Art base, const Art& top, Point at) {
  // Base gains empty rows so that top fits at.y rows down. A row is widened only when a drawn
  // pixel of top lands past its end, so the result can be ragged; FromArt reads each row at its
  // own length.
  base.resize(std::max(base.size(), top.size() + size_t(at.y)));
  for (size_t y = 0; y < top.size(); ++y) {
    std::string& row = base[y + size_t(at.y)];
    for (size_t x = 0; x < top[y].size(); ++x) {
      if (top[y][x] == '.') continue;
      const size_t col = x + size_t(at.x);
      if (row.size() <= col) row.resize(col + 1, '.');
      row[col] = top[y][x];
    }
  }
  return base;
}

Art Cross() {
  // A 19 × 19 cross of one-pixel lines meeting at (9, 9), the hot spot case 18027 gives it.
  return Drawn(19, [](int32_t x, int32_t y) { return x == 9 || y == 9 ? '#' : '.'; });
}

// A ring with a bar across it.
Art NotAllowed() {
  return Drawn(17, [](int32_t x, int32_t y) {
    // Distances are measured from the centre (8, 8). The ring takes pixels between 5.5 and 8.2
    // away. The bar is the three diagonals around x == y inside radius 6, so its ends overlap the
    // ring's inner edge.
    const double d = std::hypot(x - 8, y - 8);
    const bool ring = d >= 5.5 && d <= 8.2;
    const bool bar = d < 6 && std::abs(x - y) <= 1;
    return ring || bar ? '#' : '.';
  });
}

// A lens with a handle.
Art Magnifier() {
  return Drawn(17, [](int32_t x, int32_t y) {
    // The lens is centred at (6, 6): white inside radius 4.5 and a black rim out to 6.5. The
    // handle is the black band |x − y| ≤ 1 running from (10, 10) to (16, 16).
    const double d = std::hypot(x - 6, y - 6);
    if (d < 4.5) return '#';
    if (d < 6.5) return 'X';
    const bool handle = x >= 10 && y >= 10 && x <= 16 && y <= 16 && std::abs(x - y) <= 1;
    return handle ? 'X' : '.';
  });
}

// Panning: an arrow pointing right, turned for the other directions.
const Art kPanRight = {
    "....#......", "....##.....", "....###....", "#########..", "##########.",
    "#########..", "....###....", "....##.....", "....#......",
};

Art Mirrored(Art art) {
  for (std::string& row : art) {
    // Every row becomes as wide as the first, padded with '.' or cut, so that all rows flip about
    // the same axis.
    row.resize(art.front().size(), '.');
    std::reverse(row.begin(), row.end());
  }
  return art;
}

Art Transposed(const Art& art) {
  // The output has one row per column of the first row, each as long as the input has rows.
  // Transposing the right arrow makes it point down; mirroring it first makes it point up.
  Art out(art.front().size(), std::string(art.size(), '.'));
  for (size_t y = 0; y < art.size(); ++y)
    for (size_t x = 0; x < art[y].size(); ++x) out[x][y] = art[y][x];
  return out;
}

// Held still while panning: a dot.
Art Dot() {
  // A filled disc of radius 4.2 around (4, 4), which is also the hot spot of the held-still
  // panning cursor 18004.
  return Drawn(9, [](int32_t x, int32_t y) { return std::hypot(x - 4, y - 4) < 4.2 ? '#' : '.'; });
}

}  // namespace

// Each call builds its art afresh. Hot spots are in art coordinates: the right arrow's {10, 4},
// one pixel past its point, becomes canvas {11, 5}, which the outline paints black.
std::optional<CursorImage> BuiltInCursor(int32_t id) {
  switch (id) {
    case 18004: return FromArt(Dot(), {4, 4});
    case 18020: return FromArt(Mirrored(kPanRight), {1, 4});
    case 18021: return FromArt(kPanRight, {10, 4});
    case 18022: return FromArt(Transposed(Mirrored(kPanRight)), {4, 1});
    case 18023: return FromArt(Transposed(kPanRight), {4, 10});
    // The link variant: the pointing hand with a small three-by-three X laid over its top rows
    // from column 7, keeping the plain hand's hot spot.
    case 18024: return FromArt(Overlay(kPointingHand, {"#.#", ".#.", "#.#"}, {7, 0}), {3, 0});
    case 18007: return FromArt(kPointingHand, {3, 0});
    case 18008: return FromArt(kOpenHand, {7, 8});
    case kDragCursorId: return FromArt(kClosedHand, {6, 5});
    case 18026: return FromArt(kArrow, {0, 0});
    case 18027: return FromArt(Cross(), {9, 9});
    case 18028: return FromArt(kIBeam, {3, 8});
    case 18029: return FromArt(kHourglass, {5, 6});
    // The arrow with the question mark laid over to its right from column 12, row 1; the hot spot
    // stays at the arrow's tip.
    case 18030: return FromArt(Overlay(kArrow, kQuestion, {12, 1}), {0, 0});
    case 18031: return FromArt(kMove, {8, 8});
    case 18032: return FromArt(kSizeWestEast, {8, 2});
    case 18033: return FromArt(kSizeNorthSouth, {2, 8});
    case 18034: return FromArt(NotAllowed(), {8, 8});
    case 18035: return FromArt(Magnifier(), {6, 6});
    default: return std::nullopt;
  }
}

}  // namespace ksx
