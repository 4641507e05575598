/*
 * Packs bit fields into `bytes` most significant bit first, adding a zeroed byte whenever a field
 * starts a fresh one. On top of that it writes rectangles, matrices and colour transforms. Each
 * compound writer aligns before and after it, so later byte writes start on a byte boundary. Each
 * one sizes its fields with SignedBits so that the widest value fits.
 */
#include "media/swf/swf_bit_writer.h"

#include <cmath>

namespace ksx::swf {

void BitWriter::ub(int bits, uint32_t v) {
  for (int i = bits - 1; i >= 0; --i) {
    // A used_ of 0 means the last byte is full or was aligned away, so a new zero byte takes the
    // next bit.
    if (used_ == 0) bytes.push_back(0);
    if ((v >> i) & 1) bytes.back() |= uint8_t(0x80 >> used_);
    used_ = (used_ + 1) % 8;
  }
}

int BitWriter::SignedBits(std::initializer_list<int32_t> values) {
  int bits = 1;
  for (int32_t v : values) {
    int n = 1;
    while (n < 32 && (v < -(int64_t(1) << (n - 1)) || v >= (int64_t(1) << (n - 1)))) ++n;
    bits = std::max(bits, n);
  }
  return bits;
}

void BitWriter::rect(const TwipsRect& r) {
  align();
  const int n = SignedBits({r.xMin, r.xMax, r.yMin, r.yMax});
  ub(5, uint32_t(n));
  sb(n, r.xMin);
  sb(n, r.xMax);
  sb(n, r.yMin);
  sb(n, r.yMax);
  align();
}

void BitWriter::matrix(const Matrix& m) {
  align();
  auto fixed = [](double v) { return int32_t(std::lround(v * 65536)); };
  const bool scale = m.a != 1 || m.d != 1;
  ub(1, scale);
  if (scale) {
    const int n = SignedBits({fixed(m.a), fixed(m.d)});
    ub(5, uint32_t(n));
    sb(n, fixed(m.a));
    sb(n, fixed(m.d));
  }
  const bool rotate = m.b != 0 || m.c != 0;
  ub(1, rotate);
  if (rotate) {
    const int n = SignedBits({fixed(m.b), fixed(m.c)});
    ub(5, uint32_t(n));
    sb(n, fixed(m.b));
    sb(n, fixed(m.c));
  }
  const int32_t tx = int32_t(std::lround(m.tx)), ty = int32_t(std::lround(m.ty));
  // A zero translation writes a width of 0, and the two sb calls then write no bits.
  const int n = tx || ty ? SignedBits({tx, ty}) : 0;
  ub(5, uint32_t(n));
  sb(n, tx);
  sb(n, ty);
  align();
}

void BitWriter::colourTransform(const ColourTransform& c) {
  align();
  const int n = SignedBits({c.rMult, c.gMult, c.bMult, c.aMult, c.rAdd, c.gAdd, c.bAdd, c.aAdd});
  // The add and multiply flags are always set, so all eight values are written even for an
  // identity transform.
  ub(1, 1);
  ub(1, 1);
  ub(4, uint32_t(n));
  for (int32_t v : {c.rMult, c.gMult, c.bMult, c.aMult, c.rAdd, c.gAdd, c.bAdd, c.aAdd}) sb(n, v);
  align();
}

}  // namespace ksx::swf
