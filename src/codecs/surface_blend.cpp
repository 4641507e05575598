#include "codecs/surface_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/surface_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ksx {
namespace {

// The mixing loops are built twice and the wider build is picked at load time where the
// processor has it. Never a build with fused multiply-add: the doubles' mix must round
// after the products as well as after the sum.
#if defined(__x86_64__) && defined(__ELF__)
#define KSX_WIDER_TOO __attribute__((target_clones("avx2", "default")))
#else
#define KSX_WIDER_TOO
#endif

constexpr uint32_t kSpare = 0xFF000000u;
// Picture pixels become surface pixels this many at a time, on the stack.
constexpr size_t kChunk = 512;

double Limited(double opacity) { return std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0); }

uint32_t ExactChannel(uint32_t d, uint32_t s, int shift, double a, double keep) {
  return uint32_t(uint8_t(double(d >> shift & 0xFF) * keep + double(s >> shift & 0xFF) * a)) << shift;
}

// The doubles' mix byte by byte, written so that the compiler runs it in vector registers
// (the same operations, so the same bytes): one weight for all, or one per byte.
#if defined(__GNUC__) && !defined(__clang__)
#define KSX_VECTORISED __attribute__((optimize("vect-cost-model=dynamic")))
#else
#define KSX_VECTORISED
#endif
KSX_WIDER_TOO KSX_VECTORISED void MixBytes(uint8_t* __restrict out, const uint8_t* __restrict s, size_t n,
                                           double a, double keep) {
  for (size_t j = 0; j < n; ++j) out[j] = uint8_t(double(out[j]) * keep + double(s[j]) * a);
}
KSX_WIDER_TOO KSX_VECTORISED void MixBytes(uint8_t* __restrict out, const uint8_t* __restrict s, size_t n,
                                           const double* __restrict a, const double* __restrict keep) {
  for (size_t j = 0; j < n; ++j) out[j] = uint8_t(double(out[j]) * keep[j] + double(s[j]) * a[j]);
}

#if defined(__SSE2__)
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Where `isKey` is set the surface pixel stays (its spare byte set), elsewhere `mixed`.
inline __m128i KeepKeyed(__m128i isKey, __m128i d, __m128i mixed, __m128i spare) {
  return _mm_or_si128(_mm_and_si128(isKey, _mm_or_si128(d, spare)), _mm_andnot_si128(isKey, mixed));
}
#endif

}  // namespace

SurfaceBlend::Weight SurfaceBlend::WeightOf(double a) {
  Weight w;
  w.a = a;
  w.keep = 1.0 - a;
  const double k = a * 256;  // exact: a power of two
  if (a == 0) {
    w.form = Form::Keep;  // d × 1 + s × 0 is d
  } else if (a == 1) {
    w.form = Form::Copy;  // d × 0 + s × 1 is s
  } else if (k == std::floor(k)) {
    // 1 − k/256 and both products are exact in doubles, so their sum is too.
    w.form = Form::Dyadic;
    w.k = uint16_t(k);
  } else {
    w.form = Form::Exact;
  }
  return w;
}

SurfaceBlend SurfaceBlend::Uniform(double opacity) {
  SurfaceBlend b;
  b.uniform_ = WeightOf(Limited(opacity));
  return b;
}

SurfaceBlend SurfaceBlend::Coverage(double opacity) {
  SurfaceBlend b;
  const double limited = Limited(opacity);
  for (int c = 0; c < 256; ++c) b.byCoverage_[size_t(c)] = WeightOf(std::min(1.0, limited * c / 255.0));
  b.fullCoverage_ = limited == 1.0;
  return b;
}

void SurfaceBlend::setKey(uint32_t rgb) {
  keyed_ = true;
  key_ = kSpare | (rgb & 0xFFFFFF);
}

uint32_t SurfaceBlend::Mix(uint32_t d, uint32_t s, const Weight& w) {
  switch (w.form) {
    case Form::Keep:
      return d | kSpare;
    case Form::Copy:
      return s | kSpare;
    case Form::Dyadic: {
      // Red and blue side by side: each product stays below 2^16, so lanes never meet.
      const uint32_t k = w.k, j = 256 - k;
      const uint32_t rb = ((d & 0xFF00FF) * j + (s & 0xFF00FF) * k) >> 8 & 0xFF00FF;
      const uint32_t g = ((d & 0xFF00) * j + (s & 0xFF00) * k) >> 8 & 0xFF00;
      return kSpare | rb | g;
    }
    case Form::Exact:
      break;
  }
  return kSpare | ExactChannel(d, s, 16, w.a, w.keep) | ExactChannel(d, s, 8, w.a, w.keep) |
         ExactChannel(d, s, 0, w.a, w.keep);
}

void SurfaceBlend::blendExact(uint32_t* out, const uint32_t* source, size_t n, const uint8_t* coverage) const {
  constexpr size_t kRun = 128;
  for (size_t done = 0; done < n; done += kRun) {
    const size_t run = std::min(kRun, n - done);
    uint32_t* o = out + done;
    const uint32_t* s = source + done;
    uint32_t kept[kRun];
    if (keyed_) std::memcpy(kept, o, run * sizeof(uint32_t));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(o);
    const uint8_t* sourceBytes = reinterpret_cast<const uint8_t*>(s);
    if (coverage) {
      double a[4 * kRun], keep[4 * kRun];
      for (size_t p = 0; p < run; ++p) {
        const Weight& w = byCoverage_[coverage[3 * (done + p)]];
        std::fill_n(a + 4 * p, 4, w.a);
        std::fill_n(keep + 4 * p, 4, w.keep);
      }
      MixBytes(bytes, sourceBytes, 4 * run, a, keep);
    } else {
      MixBytes(bytes, sourceBytes, 4 * run, uniform_.a, uniform_.keep);
    }
    // The spare bytes were mixed too; they are set, and key pixels get their old colour back.
    for (size_t p = 0; p < run; ++p) o[p] = (keyed_ && s[p] == key_ ? kept[p] : o[p]) | kSpare;
  }
}

// With a = c / 255 rounded to a double, d × (1 − a) + s × a is within 2^-40 of
// n / 255 where n = d × (255 − c) + s × c. When n / 255 is not whole it is at least
// 1/255 from the next whole number, so both cut to the same byte; when it is whole,
// the doubles' rounding decides, so they are asked.
uint32_t SurfaceBlend::mixFull(uint32_t d, uint32_t s, uint32_t c) const {
  if (keyed_ && s == key_) return d | kSpare;
  if (c == 0) return d | kSpare;
  if (c == 255) return s | kSpare;
  uint32_t out = kSpare;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t n = (d >> shift & 0xFF) * (255 - c) + (s >> shift & 0xFF) * c;
    const uint32_t q = n / 255;
    out |= q * 255 == n ? ExactChannel(d, s, shift, byCoverage_[c].a, byCoverage_[c].keep) : q << shift;
  }
  return out;
}

KSX_WIDER_TOO void SurfaceBlend::blendSpan(uint32_t* out, const uint32_t* source, size_t n) const {
  const Weight& w = uniform_;
  size_t i = 0;
  if (w.form == Form::Keep) {
    for (; i < n; ++i) out[i] |= kSpare;
    return;
  }
  if (w.form == Form::Exact) return blendExact(out, source, n, nullptr);
#if defined(__SSE2__)
  if (w.form == Form::Dyadic) {
    const __m128i zero = _mm_setzero_si128(), spare = _mm_set1_epi32(int32_t(kSpare));
    const __m128i key = _mm_set1_epi32(int32_t(key_));
    const __m128i ws = _mm_set1_epi16(int16_t(w.k));
    for (; i + 4 <= n; i += 4) {
      const __m128i d = Load(out + i), s = Load(source + i);
      // 256 × d + (s − d) × k wraps on the way but ends at most 255 × 256: it fits
      // sixteen bits.
      auto mix = [&](__m128i dd, __m128i ss) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(dd, 8), _mm_mullo_epi16(_mm_sub_epi16(ss, dd), ws)), 8);
      };
      const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
      const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
      __m128i mixed = _mm_or_si128(_mm_packus_epi16(lo, hi), spare);
      if (keyed_) mixed = KeepKeyed(_mm_cmpeq_epi32(s, key), d, mixed, spare);
      Store(out + i, mixed);
    }
  }
#endif
  for (; i < n; ++i) out[i] = keyed_ && source[i] == key_ ? out[i] | kSpare : Mix(out[i], source[i], w);
}

KSX_WIDER_TOO void SurfaceBlend::blendSpan(uint32_t* out, const uint32_t* source, size_t n,
                                           const uint8_t* coverage) const {
  size_t i = 0;
  if (!fullCoverage_) return blendExact(out, source, n, coverage);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), spare = _mm_set1_epi32(int32_t(kSpare));
  const __m128i key = _mm_set1_epi32(int32_t(key_)), c255 = _mm_set1_epi32(255);
  const __m128i one = _mm_set1_epi16(1), by257 = _mm_set1_epi16(257);
  const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);  // not the spare bytes
  for (; i + 4 <= n; i += 4) {
    const uint8_t* c = coverage + 3 * i;
    const int32_t c0 = c[0], c1 = c[3], c2 = c[6], c3 = c[9];
    const __m128i d = Load(out + i), s = Load(source + i);
    if ((c0 | c1 | c2 | c3) == 0) {
      Store(out + i, _mm_or_si128(d, spare));
      continue;
    }
    __m128i mixed;
    if ((c0 & c1 & c2 & c3) == 255) {
      mixed = _mm_or_si128(s, spare);
    } else {
      const __m128i c32 = _mm_set_epi32(c3, c2, c1, c0);
      // Lanes where c is 0 or 255 are exact whatever the quotient.
      const __m128i ends32 = _mm_or_si128(_mm_cmpeq_epi32(c32, zero), _mm_cmpeq_epi32(c32, c255));
      const __m128i c16 = _mm_or_si128(c32, _mm_slli_epi32(c32, 16));
      // Sixteen-bit lanes: n = 255 × d + (s − d) × c wraps on the way but ends at most
      // 255 × 255. Its quotient by 255 is (n + 1) × 257 / 65536, and n × 257 / 65536
      // differs from that exactly when n is a non-zero multiple of 255 (n = 0 is d = s = 0,
      // exact in doubles too).
      auto quotient = [&](__m128i dd, __m128i ss, __m128i cc, __m128i ends, __m128i& q) {
        const __m128i nn = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(dd, 8), dd),
                                         _mm_mullo_epi16(_mm_sub_epi16(ss, dd), cc));
        q = _mm_mulhi_epu16(_mm_add_epi16(nn, one), by257);
        const __m128i notWhole = _mm_cmpeq_epi16(_mm_mulhi_epu16(nn, by257), q);
        return _mm_andnot_si128(_mm_or_si128(ends, notWhole), colours);
      };
      __m128i qlo, qhi;
      const __m128i askLo = quotient(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero),
                                     _mm_unpacklo_epi32(c16, c16), _mm_unpacklo_epi32(ends32, ends32), qlo);
      const __m128i askHi = quotient(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero),
                                     _mm_unpackhi_epi32(c16, c16), _mm_unpackhi_epi32(ends32, ends32), qhi);
      mixed = _mm_or_si128(_mm_packus_epi16(qlo, qhi), spare);
      // Whole quotients take the doubles' answer, byte by byte once the four are stored.
      if (int ask = _mm_movemask_epi8(_mm_packs_epi16(askLo, askHi))) {
        uint8_t exact[16];
        for (int bits = ask; bits; bits &= bits - 1) {
          const int lane = __builtin_ctz(unsigned(bits)), pixel = lane / 4, shift = lane % 4 * 8;
          const Weight& w = byCoverage_[c[3 * pixel]];
          exact[lane] = uint8_t(ExactChannel(out[i + size_t(pixel)], source[i + size_t(pixel)], shift, w.a, w.keep) >> shift);
        }
        if (keyed_) mixed = KeepKeyed(_mm_cmpeq_epi32(s, key), d, mixed, spare);
        Store(out + i, mixed);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(out + i);
        for (int bits = ask; bits; bits &= bits - 1) {
          const int lane = __builtin_ctz(unsigned(bits));
          if (!keyed_ || source[i + size_t(lane / 4)] != key_) bytes[lane] = exact[lane];
        }
        continue;
      }
    }
    if (keyed_) mixed = KeepKeyed(_mm_cmpeq_epi32(s, key), d, mixed, spare);
    Store(out + i, mixed);
  }
#endif
  for (; i < n; ++i) out[i] = mixFull(out[i], source[i], coverage[3 * i]);
}

void SurfaceBlend::blendRow(uint32_t* out, const uint8_t* rgb, size_t n) const {
  uint32_t source[kChunk];
  for (size_t done = 0; done < n; done += kChunk) {
    const size_t run = std::min(kChunk, n - done);
    RgbRowToSurface(rgb + 3 * done, source, run);
    blendSpan(out + done, source, run);
  }
}

void SurfaceBlend::blendRow(uint32_t* out, const uint8_t* rgb, size_t n, const uint8_t* coverage) const {
  uint32_t source[kChunk];
  for (size_t done = 0; done < n; done += kChunk) {
    const size_t run = std::min(kChunk, n - done);
    RgbRowToSurface(rgb + 3 * done, source, run);
    blendSpan(out + done, source, run, coverage + 3 * done);
  }
}

}  // namespace ksx
