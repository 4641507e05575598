#include "render/metafile_records.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ansi.h"
#include "codecs/dib.h"
#include "codecs/pixel_ops.h"
#include "render/metafile_device.h"

// Records played: the header, lines and shapes (MOVETOEX, LINETO, POLYLINE(TO)(16),
// POLYBEZIER(TO)(16), POLYGON(16), POLYPOLYLINE(16), POLYPOLYGON(16), RECTANGLE,
// ROUNDRECT, ELLIPSE, ARC, CHORD, PIE), paths (BEGINPATH, ENDPATH, ABORTPATH,
// CLOSEFIGURE, FILLPATH, STROKEPATH, STROKEANDFILLPATH, FLATTENPATH, SELECTCLIPPATH),
// objects (CREATEPEN, EXTCREATEPEN, CREATEBRUSHINDIRECT, EXTCREATEFONTINDIRECTW,
// SELECTOBJECT, DELETEOBJECT), state (SETTEXTCOLOR, SETBKCOLOR, SETBKMODE,
// SETPOLYFILLMODE, SETTEXTALIGN, SETARCDIRECTION, SETMAPMODE, SETWINDOWORGEX,
// SETWINDOWEXTEX, SETVIEWPORTORGEX, SETVIEWPORTEXTEX, SETWORLDTRANSFORM,
// MODIFYWORLDTRANSFORM, SAVEDC, RESTOREDC, INTERSECTCLIPRECT, EXCLUDECLIPRECT), text
// (EXTTEXTOUTW, EXTTEXTOUTA) and pictures (STRETCHDIBITS, BITBLT, STRETCHBLT).
//
// Left out: SETBRUSHORGEX, SETPIXELV, SETMAPPERFLAGS, SETROP2, SETSTRETCHBLTMODE,
// SETCOLORADJUSTMENT, OFFSETCLIPRGN, SETMETARGN, SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX,
// ANGLEARC, ARCTO, POLYDRAW(16), EXTFLOODFILL, SETMITERLIMIT, WIDENPATH, the palette
// records, COMMENT (with any EMF+ content), FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN,
// EXTSELECTCLIPRGN, MASKBLT, PLGBLT, SETDIBITSTODEVICE, ALPHABLEND, TRANSPARENTBLT,
// GRADIENTFILL, CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT, POLYTEXTOUTA/W, SMALLTEXTOUT,
// the colour-space, ICM, OpenGL, escape and layout records.

namespace ksx {
namespace {

using Handler = void (*)(MetafileDevice&, const EmfRecord&);

DPoint P(const U_POINTL& p) { return {double(p.x), double(p.y)}; }
DPoint P(const U_SIZEL& s) { return {double(s.cx), double(s.cy)}; }
DPoint TopLeft(const U_RECTL& r) { return {double(r.left), double(r.top)}; }
DPoint BottomRight(const U_RECTL& r) { return {double(r.right), double(r.bottom)}; }
ColorRef ColourOf(const U_COLORREF& c) { return ColorRef(c.Red | c.Green << 8 | c.Blue << 16); }
Affine AffineOf(const U_XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }

uint32_t U32At(const EmfRecord& r, uint64_t offset) {
  uint32_t v = 0;
  if (r.holds(offset, 4)) std::memcpy(&v, r.bytes.data() + offset, 4);
  return v;
}
// The n-th 32-bit value after the type and size.
uint32_t Arg(const EmfRecord& r, int n) { return U32At(r, 8 + 4 * uint64_t(n)); }
ColorRef ColourArg(const EmfRecord& r) { return Arg(r, 0) & 0xFFFFFF; }

// `count` points of 32-bit (or 16-bit) coordinates at `offset`.
std::optional<std::vector<DPoint>> Points(const EmfRecord& r, uint64_t offset, uint64_t count,
                                          bool small) {
  const uint64_t size = small ? sizeof(U_POINT16) : sizeof(U_POINTL);
  if (!r.holds(offset, count * size)) return std::nullopt;  // count < 2^32: no overflow
  std::vector<DPoint> out;
  out.reserve(size_t(count));
  const uint8_t* p = r.bytes.data() + offset;
  for (uint64_t i = 0; i < count; ++i, p += size) {
    if (small) {
      U_POINT16 q;
      std::memcpy(&q, p, sizeof q);
      out.push_back({double(q.x), double(q.y)});
    } else {
      U_POINTL q;
      std::memcpy(&q, p, sizeof q);
      out.push_back(P(q));
    }
  }
  return out;
}

// --- lines and shapes ---

template <void (MetafileDevice::*Draw)(std::span<const DPoint>), bool kSmall>
void PlayPoly(MetafileDevice& d, const EmfRecord& r) {
  // The 16-bit records share the layout up to the point array.
  static_assert(offsetof(U_EMRPOLYLINE, aptl) == offsetof(U_EMRPOLYLINE16, apts));
  const uint32_t count = r.as<U_EMRPOLYLINE>().cptl;
  if (const auto pts = Points(r, offsetof(U_EMRPOLYLINE, aptl), count, kSmall)) (d.*Draw)(*pts);
}

template <bool kPolygons, bool kSmall>
void PlayPolyPoly(MetafileDevice& d, const EmfRecord& r) {
  static_assert(offsetof(U_EMRPOLYPOLYLINE, aPolyCounts) == offsetof(U_EMRPOLYPOLYLINE16, aPolyCounts));
  const auto rec = r.as<U_EMRPOLYPOLYLINE>();
  const uint64_t countsAt = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
  const uint64_t countsBytes = uint64_t(rec.nPolys) * sizeof(U_POLYCOUNTS);
  if (!r.holds(countsAt, countsBytes)) return;
  const auto all = Points(r, countsAt + countsBytes, rec.cptl, kSmall);
  if (!all) return;
  std::vector<std::vector<DPoint>> parts;
  size_t used = 0;
  for (uint32_t i = 0; i < rec.nPolys; ++i) {
    const uint32_t n = U32At(r, countsAt + 4 * uint64_t(i));
    if (n > all->size() - used) return;  // counts that claim more points than there are
    parts.emplace_back(all->begin() + ptrdiff_t(used), all->begin() + ptrdiff_t(used + n));
    used += n;
  }
  if constexpr (kPolygons) {
    d.polyPolygon(parts);
  } else {
    d.polyPolyline(parts);
  }
}

void PlayMoveTo(MetafileDevice& d, const EmfRecord& r) { d.moveTo(P(r.as<U_EMRMOVETOEX>().ptl)); }
void PlayLineTo(MetafileDevice& d, const EmfRecord& r) { d.lineTo(P(r.as<U_EMRLINETO>().ptl)); }

void PlayRectangle(MetafileDevice& d, const EmfRecord& r) {
  const U_RECTL box = r.as<U_EMRRECTANGLE>().rclBox;
  d.rectangle(TopLeft(box), BottomRight(box));
}

void PlayEllipse(MetafileDevice& d, const EmfRecord& r) {
  const U_RECTL box = r.as<U_EMRELLIPSE>().rclBox;
  d.ellipse(TopLeft(box), BottomRight(box));
}

void PlayRoundRect(MetafileDevice& d, const EmfRecord& r) {
  const auto rec = r.as<U_EMRROUNDRECT>();
  d.roundRect(TopLeft(rec.rclBox), BottomRight(rec.rclBox), P(rec.szlCorner));
}

template <MetafileDevice::ArcKind kKind>
void PlayArc(MetafileDevice& d, const EmfRecord& r) {
  const auto rec = r.as<U_EMRARC>();
  d.arc(kKind, TopLeft(rec.rclBox), BottomRight(rec.rclBox), P(rec.ptlStart), P(rec.ptlEnd));
}

// --- objects ---

Pen::Style PenStyle(uint32_t style) {
  switch (style & U_PS_STYLE_MASK) {
    case U_PS_NULL: return Pen::Style::Null;
    case U_PS_DASH:
    case U_PS_DOT:
    case U_PS_DASHDOT:
    case U_PS_DASHDOTDOT:
    case U_PS_ALTERNATE: return Pen::Style::Dot;  // our one broken style stands for all
    default: return Pen::Style::Solid;
  }
}

void PlayCreatePen(MetafileDevice& d, const EmfRecord& r) {
  const auto rec = r.as<U_EMRCREATEPEN>();
  const int32_t width = rec.lopn.lopnWidth.x;
  // Width 0 is one pixel whatever the mapping; other widths are logical units.
  d.createObject(rec.ihPen, MetafilePen{PenStyle(rec.lopn.lopnStyle), ColourOf(rec.lopn.lopnColor),
                                        std::fabs(double(width)), width == 0});
}

void PlayExtCreatePen(MetafileDevice& d, const EmfRecord& r) {
  const auto rec = r.as<U_EMREXTCREATEPEN>();
  const U_EXTLOGPEN& e = rec.elp;
  const bool geometric = (e.elpPenStyle & U_PS_TYPE_MASK) == U_PS_GEOMETRIC;
  const Pen::Style style = e.elpBrushStyle == U_BS_NULL ? Pen::Style::Null : PenStyle(e.elpPenStyle);
  d.createObject(rec.ihPen, MetafilePen{style, ColourOf(e.elpColor), double(e.elpWidth),
                                        !geometric || e.elpWidth == 0});
}

void PlayCreateBrush(MetafileDevice& d, const EmfRecord& r) {
  const auto rec = r.as<U_EMRCREATEBRUSHINDIRECT>();
  // Hatched and pattern brushes fill with their colour.
  d.createObject(rec.ihBrush, MetafileBrush{rec.lb.lbStyle == U_BS_NULL, ColourOf(rec.lb.lbColor)});
}

void PlayCreateFont(MetafileDevice& d, const EmfRecord& r) {
  const uint64_t at = offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw);
  if (!r.holds(at, sizeof(U_LOGFONT))) return;
  const auto rec = r.as<U_EMREXTCREATEFONTINDIRECTW>();
  const U_LOGFONT& lf = rec.elfw.elfLogFont;
  FontRecord f;
  f.height = lf.lfHeight;
  f.width = lf.lfWidth;
  f.escapement = lf.lfEscapement;
  f.orientation = lf.lfOrientation;
  f.weight = lf.lfWeight;
  f.italic = lf.lfItalic;
  f.underline = lf.lfUnderline;
  f.strikeOut = lf.lfStrikeOut;
  f.charSet = lf.lfCharSet;
  f.outPrecision = lf.lfOutPrecision;
  f.clipPrecision = lf.lfClipPrecision;
  f.quality = lf.lfQuality;
  f.pitchAndFamily = lf.lfPitchAndFamily;
  std::u16string face;
  for (uint16_t c : lf.lfFaceName) {
    if (c == 0) break;
    face.push_back(char16_t(c));
  }
  f.faceName = Utf16ToAnsi(face);
  d.createObject(rec.ihFont, std::move(f));
}

// --- text ---

template <bool kWide>
void PlayTextOut(MetafileDevice& d, const EmfRecord& r) {
  static_assert(sizeof(U_EMREXTTEXTOUTW) == sizeof(U_EMREXTTEXTOUTA));
  const U_EMRTEXT t = r.as<U_EMREXTTEXTOUTW>().emrtext;
  if (t.fOptions & U_ETO_GLYPH_INDEX) return;  // glyph numbers of a font we do not have
  const uint64_t unit = kWide ? 2 : 1;
  if (!r.holds(t.offString, uint64_t(t.nChars) * unit)) return;
  const uint8_t* s = r.bytes.data() + t.offString;
  std::string text;
  if constexpr (kWide) {
    std::u16string units(t.nChars, u'\0');
    std::memcpy(units.data(), s, size_t(t.nChars) * 2);
    text = Utf16ToAnsi(units);
  } else {
    text.assign(reinterpret_cast<const char*>(s), t.nChars);
  }
  std::optional<LogicalBox> box;
  const uint64_t boxAt = offsetof(U_EMREXTTEXTOUTW, emrtext) + sizeof(U_EMRTEXT);
  if (!(t.fOptions & U_ETO_NO_RECT) && r.holds(boxAt, sizeof(U_RECTL))) {
    U_RECTL rcl;
    std::memcpy(&rcl, r.bytes.data() + boxAt, sizeof rcl);
    if (rcl.right > rcl.left && rcl.bottom > rcl.top) box = LogicalBox{TopLeft(rcl), BottomRight(rcl)};
  }
  d.textOut(P(t.ptlReference), text, (t.fOptions & U_ETO_OPAQUE) ? box : std::nullopt,
            (t.fOptions & U_ETO_CLIPPED) ? box : std::nullopt);
}

// --- pictures ---

// The device-independent bitmap a record carries: its info header at offBmi (any
// colour table after it, up to cbBmi bytes) and its rows at offBits.
std::optional<PixelBuffer> ReadDib(const EmfRecord& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                                   uint32_t cbBits, uint32_t usage, bool& bottomUp) {
  if (usage != U_DIB_RGB_COLORS || cbBmi < kDibHeaderBytes || !r.holds(offBmi, cbBmi) ||
      !r.holds(offBits, cbBits))
    return std::nullopt;
  const uint8_t* bmi = r.bytes.data() + offBmi;
  uint32_t headerSize;
  int32_t height;
  std::memcpy(&headerSize, bmi, 4);
  std::memcpy(&height, bmi + 8, 4);
  if (headerSize < kDibHeaderBytes || headerSize > cbBmi) return std::nullopt;
  bottomUp = height > 0;
  std::vector<uint8_t> dib(bmi, bmi + kDibHeaderBytes);
  dib.insert(dib.end(), r.bytes.begin() + offBits, r.bytes.begin() + offBits + cbBits);
  return DibToPixels(dib, std::span<const uint8_t>(bmi + headerSize, cbBmi - headerSize));
}

// Source rectangle (x, y, w, h) of `picture` stretched over the logical rectangle at
// `at` of `size`; y counts from the bottom row for bottom-up bitmaps. A source
// reaching past the picture draws only the part inside it, where that part belongs.
void DrawSource(MetafileDevice& d, const PixelBuffer& picture, bool fromBottom, int64_t x,
                int64_t y, int64_t w, int64_t h, DPoint at, DPoint size) {
  if (w <= 0 || h <= 0) return;
  const int64_t top = fromBottom ? int64_t(picture.height) - y - h : y;
  const int64_t x0 = std::clamp<int64_t>(x, 0, picture.width);
  const int64_t x1 = std::clamp<int64_t>(x + w, 0, picture.width);
  const int64_t y0 = std::clamp<int64_t>(top, 0, picture.height);
  const int64_t y1 = std::clamp<int64_t>(top + h, 0, picture.height);
  if (x0 >= x1 || y0 >= y1) return;
  const auto part = CropPixels(picture, int(x0), int(y0), int(x1), int(y1));
  if (!part) return;
  const double fx = size.x / double(w), fy = size.y / double(h);
  d.drawPicture(*part, {at.x + double(x0 - x) * fx, at.y + double(y0 - top) * fy},
                {double(x1 - x0) * fx, double(y1 - y0) * fy});
}

// A block transfer without a source picture: only the raster operations that paint one
// colour.
void FillWithoutSource(MetafileDevice& d, uint32_t rop, DPoint at, DPoint size) {
  switch (rop) {
    case U_PATCOPY:
      if (!d.dc().brush.hollow) d.fillArea(at, size, d.dc().brush.colour);
      break;
    case U_BLACKNESS: d.fillArea(at, size, 0x000000); break;
    case U_WHITENESS: d.fillArea(at, size, 0xFFFFFF); break;
    default: break;
  }
}

void PlayStretchDiBits(MetafileDevice& d, const EmfRecord& r) {
  const auto rec = r.as<U_EMRSTRETCHDIBITS>();
  if (rec.dwRop != U_SRCCOPY) return;
  bool bottomUp = false;
  const auto picture = ReadDib(r, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc,
                               rec.iUsageSrc, bottomUp);
  if (picture)
    DrawSource(d, *picture, bottomUp, rec.Src.x, rec.Src.y, rec.cSrc.x, rec.cSrc.y, P(rec.Dest),
               P(rec.cDest));
}

// BITBLT and STRETCHBLT share their layout; STRETCHBLT adds the source size at the end.
template <bool kStretch>
void PlayBlt(MetafileDevice& d, const EmfRecord& r) {
  static_assert(offsetof(U_EMRBITBLT, cbBitsSrc) == offsetof(U_EMRSTRETCHBLT, cbBitsSrc));
  const auto rec = r.as<U_EMRSTRETCHBLT>();
  if (rec.cbBmiSrc == 0) {
    FillWithoutSource(d, rec.dwRop, P(rec.Dest), P(rec.cDest));
    return;
  }
  if (rec.dwRop != U_SRCCOPY) return;
  bool bottomUp = false;
  const auto picture = ReadDib(r, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc,
                               rec.iUsageSrc, bottomUp);
  if (!picture) return;
  // The source is a device: its y counts from the top whatever the bitmap's row order.
  const U_POINTL size = kStretch ? rec.cSrc : rec.cDest;
  DrawSource(d, *picture, false, rec.Src.x, rec.Src.y, size.x, size.y, P(rec.Dest), P(rec.cDest));
}

// --- the table ---

constexpr std::pair<uint32_t, Handler> kHandlers[] = {
    {U_EMR_POLYBEZIER, PlayPoly<&MetafileDevice::polyBezier, false>},
    {U_EMR_POLYGON, PlayPoly<&MetafileDevice::polygon, false>},
    {U_EMR_POLYLINE, PlayPoly<&MetafileDevice::polyline, false>},
    {U_EMR_POLYBEZIERTO, PlayPoly<&MetafileDevice::polyBezierTo, false>},
    {U_EMR_POLYLINETO, PlayPoly<&MetafileDevice::polylineTo, false>},
    {U_EMR_POLYPOLYLINE, PlayPolyPoly<false, false>},
    {U_EMR_POLYPOLYGON, PlayPolyPoly<true, false>},
    {U_EMR_POLYBEZIER16, PlayPoly<&MetafileDevice::polyBezier, true>},
    {U_EMR_POLYGON16, PlayPoly<&MetafileDevice::polygon, true>},
    {U_EMR_POLYLINE16, PlayPoly<&MetafileDevice::polyline, true>},
    {U_EMR_POLYBEZIERTO16, PlayPoly<&MetafileDevice::polyBezierTo, true>},
    {U_EMR_POLYLINETO16, PlayPoly<&MetafileDevice::polylineTo, true>},
    {U_EMR_POLYPOLYLINE16, PlayPolyPoly<false, true>},
    {U_EMR_POLYPOLYGON16, PlayPolyPoly<true, true>},
    {U_EMR_MOVETOEX, PlayMoveTo},
    {U_EMR_LINETO, PlayLineTo},
    {U_EMR_RECTANGLE, PlayRectangle},
    {U_EMR_ROUNDRECT, PlayRoundRect},
    {U_EMR_ELLIPSE, PlayEllipse},
    {U_EMR_ARC, PlayArc<MetafileDevice::ArcKind::Arc>},
    {U_EMR_CHORD, PlayArc<MetafileDevice::ArcKind::Chord>},
    {U_EMR_PIE, PlayArc<MetafileDevice::ArcKind::Pie>},
    {U_EMR_BEGINPATH, [](MetafileDevice& d, const EmfRecord&) { d.beginPath(); }},
    {U_EMR_ENDPATH, [](MetafileDevice& d, const EmfRecord&) { d.endPath(); }},
    {U_EMR_ABORTPATH, [](MetafileDevice& d, const EmfRecord&) { d.abortPath(); }},
    {U_EMR_CLOSEFIGURE, [](MetafileDevice& d, const EmfRecord&) { d.closeFigure(); }},
    {U_EMR_FILLPATH, [](MetafileDevice& d, const EmfRecord&) { d.fillPath(); }},
    {U_EMR_STROKEPATH, [](MetafileDevice& d, const EmfRecord&) { d.strokePath(); }},
    {U_EMR_STROKEANDFILLPATH, [](MetafileDevice& d, const EmfRecord&) { d.strokeAndFillPath(); }},
    {U_EMR_FLATTENPATH, [](MetafileDevice&, const EmfRecord&) {}},  // paths are kept flat
    {U_EMR_SELECTCLIPPATH, [](MetafileDevice& d, const EmfRecord& r) { d.selectClipPath(Arg(r, 0)); }},
    {U_EMR_CREATEPEN, PlayCreatePen},
    {U_EMR_EXTCREATEPEN, PlayExtCreatePen},
    {U_EMR_CREATEBRUSHINDIRECT, PlayCreateBrush},
    {U_EMR_EXTCREATEFONTINDIRECTW, PlayCreateFont},
    {U_EMR_SELECTOBJECT, [](MetafileDevice& d, const EmfRecord& r) { d.selectObject(Arg(r, 0)); }},
    {U_EMR_DELETEOBJECT, [](MetafileDevice& d, const EmfRecord& r) { d.deleteObject(Arg(r, 0)); }},
    {U_EMR_SETTEXTCOLOR, [](MetafileDevice& d, const EmfRecord& r) { d.dc().textColour = ColourArg(r); }},
    {U_EMR_SETBKCOLOR, [](MetafileDevice& d, const EmfRecord& r) { d.dc().backgroundColour = ColourArg(r); }},
    {U_EMR_SETBKMODE,
     [](MetafileDevice& d, const EmfRecord& r) {
       if (Arg(r, 0) == kTransparent || Arg(r, 0) == kOpaque) d.dc().backgroundMode = Arg(r, 0);
     }},
    // Kept, but every fill is even-odd: winding fills show holes where loops overlap.
    {U_EMR_SETPOLYFILLMODE, [](MetafileDevice&, const EmfRecord&) {}},
    {U_EMR_SETTEXTALIGN, [](MetafileDevice& d, const EmfRecord& r) { d.dc().textAlign = Arg(r, 0); }},
    {U_EMR_SETARCDIRECTION,
     [](MetafileDevice& d, const EmfRecord& r) { d.dc().clockwiseArcs = Arg(r, 0) == U_AD_CLOCKWISE; }},
    {U_EMR_SETMAPMODE, [](MetafileDevice& d, const EmfRecord& r) { d.setMapMode(Arg(r, 0)); }},
    {U_EMR_SETWINDOWORGEX,
     [](MetafileDevice& d, const EmfRecord& r) { d.dc().windowOrigin = P(r.as<U_EMRSETWINDOWORGEX>().ptlOrigin); }},
    {U_EMR_SETVIEWPORTORGEX,
     [](MetafileDevice& d, const EmfRecord& r) { d.dc().viewportOrigin = P(r.as<U_EMRSETVIEWPORTORGEX>().ptlOrigin); }},
    {U_EMR_SETWINDOWEXTEX,
     [](MetafileDevice& d, const EmfRecord& r) { d.setWindowExtent(P(r.as<U_EMRSETWINDOWEXTEX>().szlExtent)); }},
    {U_EMR_SETVIEWPORTEXTEX,
     [](MetafileDevice& d, const EmfRecord& r) { d.setViewportExtent(P(r.as<U_EMRSETVIEWPORTEXTEX>().szlExtent)); }},
    {U_EMR_SETWORLDTRANSFORM,
     [](MetafileDevice& d, const EmfRecord& r) { d.setWorldTransform(AffineOf(r.as<U_EMRSETWORLDTRANSFORM>().xform)); }},
    {U_EMR_MODIFYWORLDTRANSFORM,
     [](MetafileDevice& d, const EmfRecord& r) {
       const auto rec = r.as<U_EMRMODIFYWORLDTRANSFORM>();
       d.modifyWorldTransform(AffineOf(rec.xform), rec.iMode);
     }},
    {U_EMR_SAVEDC, [](MetafileDevice& d, const EmfRecord&) { d.saveDc(); }},
    {U_EMR_RESTOREDC, [](MetafileDevice& d, const EmfRecord& r) { d.restoreDc(int32_t(Arg(r, 0))); }},
    {U_EMR_INTERSECTCLIPRECT,
     [](MetafileDevice& d, const EmfRecord& r) {
       const U_RECTL c = r.as<U_EMRINTERSECTCLIPRECT>().rclClip;
       d.intersectClipRect(TopLeft(c), BottomRight(c));
     }},
    {U_EMR_EXCLUDECLIPRECT,
     [](MetafileDevice& d, const EmfRecord& r) {
       const U_RECTL c = r.as<U_EMREXCLUDECLIPRECT>().rclClip;
       d.excludeClipRect(TopLeft(c), BottomRight(c));
     }},
    {U_EMR_EXTTEXTOUTW, PlayTextOut<true>},
    {U_EMR_EXTTEXTOUTA, PlayTextOut<false>},
    {U_EMR_STRETCHDIBITS, PlayStretchDiBits},
    {U_EMR_BITBLT, PlayBlt<false>},
    {U_EMR_STRETCHBLT, PlayBlt<true>},
};

constexpr std::array<Handler, U_EMR_MAX + 1> MakeTable() {
  std::array<Handler, U_EMR_MAX + 1> table{};
  for (const auto& [type, handler] : kHandlers) table[type] = handler;
  return table;
}

constexpr std::array<Handler, U_EMR_MAX + 1> kTable = MakeTable();

}  // namespace

void PlayRecord(MetafileDevice& device, const EmfRecord& record) {
  if (record.type >= kTable.size() || !kTable[record.type]) return;
  // libuemf checks the record's own counts and offsets against its size; the handlers
  // check again whatever they read.
  if (!U_emf_record_safe(reinterpret_cast<const char*>(record.bytes.data()))) return;
  kTable[record.type](device, record);
}

}  // namespace ksx
