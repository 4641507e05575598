// The frame to draw: the display list walked in depth order into scene items, with
// matrices and colour transforms combined on the way down and masks bracketed.
#include <cmath>
#include <cstring>

#include "base/ansi.h"
#include "media/swf/swf_stage.h"

namespace ksx::swf {
namespace {

// Maps all four corners through m and takes the box around them, so rotation grows the box. For
// 0..100 × 0..50 turned by a=0, b=1, c=−1, d=0, the corners land at (0,0), (0,100), (−50,0) and
// (−50,100), giving x −50..0 and y 0..100.
TwipsRect Transform(const TwipsRect& r, const Matrix& m) {
  const PointF corners[] = {m.apply({double(r.xMin), double(r.yMin)}), m.apply({double(r.xMax), double(r.yMin)}),
                            m.apply({double(r.xMin), double(r.yMax)}), m.apply({double(r.xMax), double(r.yMax)})};
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const PointF& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  // NaN becomes 0, and other values are clamped to ±2e9 before the cast, because a double outside
  // int32's range cannot be converted.
  auto clampInt = [](double v) { return std::isnan(v) ? 0 : int32_t(std::clamp(v, -2e9, 2e9)); };
  return {clampInt(x0), clampInt(x1), clampInt(y0), clampInt(y1)};
}

// A rect with zero or negative width or height counts as nothing, so a default rect can start a
// union.
TwipsRect Unite(const TwipsRect& a, const TwipsRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return {std::min(a.xMin, b.xMin), std::max(a.xMax, b.xMax), std::min(a.yMin, b.yMin), std::max(a.yMax, b.yMax)};
}

// Texts that HTML fields hold, with the markup taken out: breaks and paragraphs end lines.
std::string StripHtml(std::string_view html) {
  std::string out;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      // An unclosed '<' drops everything after it.
      const size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      const std::string tag = AnsiLower(html.substr(i + 1, end - i - 1));
      // Only these exact tag texts end a line; attributes or spaces inside the tag stop a match.
      if (tag == "br" || tag == "br/" || tag == "/p") out += '\n';
      // The loop's ++i then steps past '>'.
      i = end;
    } else if (html[i] == '&') {
      static constexpr std::pair<const char*, char> kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                                                   {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
      bool matched = false;
      for (const auto& [name, c] : kEntities)
        if (html.substr(i).starts_with(name)) {
          out += c;
          // Lands on the entity's last character, and ++i moves past it.
          i += std::strlen(name) - 1;
          matched = true;
          break;
        }
      // An unknown entity keeps its '&', and the characters after it are copied as ordinary text.
      if (!matched) out += '&';
    } else {
      out += html[i];
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// An item with only its kind set, used as a mask marker in the item list.
SceneItem Bracket(SceneItem::Kind kind) {
  SceneItem item;
  item.kind = kind;
  return item;
}

}  // namespace

const ShapeGeometry* Stage::geometryOf(DisplayObject* d) {
  if (d->kind == DisplayKind::Shape && d->character) {
    const auto* s = std::get_if<ShapeCharacter>(d->character);
    // Shapes marked tooComplex give no geometry, so emit and boundsOf fall through to the child
    // walk.
    return s && !s->geometry.tooComplex ? &s->geometry : nullptr;
  }
  if (d->kind == DisplayKind::Morph && d->character) {
    // The morph is rebuilt only when the ratio has changed since the last build, or none is
    // cached. Ratio 0..65535 maps to 0..1, so 32768 gives about 0.5. The returned pointer stays
    // valid until a later ratio change replaces it.
    if (d->morphRatio != d->ratio || !d->morphGeometry) {
      d->morphGeometry = std::make_shared<ShapeGeometry>(
          MorphGeometry(std::get<MorphCharacter>(*d->character).morph, d->ratio / 65535.0));
      d->morphRatio = d->ratio;
    }
    return d->morphGeometry.get();
  }
  return nullptr;
}

TwipsRect Stage::boundsOf(DisplayObject* d, const Matrix& m) {
  if (const ShapeGeometry* g = geometryOf(d)) return Transform(g->bounds, m);
  if (d->kind == DisplayKind::Text) {
    const auto& t = std::get<TextCharacter>(*d->character).text;
    // Static text applies its own matrix inside m.
    return Transform(t.bounds, m * t.matrix);
  }
  if (d->kind == DisplayKind::EditText) return Transform(std::get<EditTextCharacter>(*d->character).definition.bounds, m);
  TwipsRect r;
  // Each child composes its own matrix. A clip without children gives an empty rect.
  for (auto& [depth, child] : d->children) r = Unite(r, boundsOf(child.get(), m * child->matrix));
  return r;
}

void Stage::syncEditTexts(DisplayObject* clip) {
  for (auto& [depth, child] : clip->children) {
    if (child->kind == DisplayKind::EditText) {
      const auto& e = std::get<EditTextCharacter>(*child->character).definition;
      // Only fields bound to a variable are refreshed. The focused field is skipped so that what
      // the user is typing is not overwritten.
      if (!e.variable.empty() && child.get() != focus_) {
        // The variable is looked up in the scope of the clip that holds the field; undefined shows
        // as empty text.
        const Value v = vm_->getVariable(e.variable, clip);
        child->text = v.isUndefined() ? "" : vm_->toString(v);
      }
    } else if (child->kind == DisplayKind::Clip) {
      syncEditTexts(child.get());
    }
  }
}

void Stage::buildScene(Scene& scene, const Matrix& view) {
  scene.items.clear();
  scene.texts.clear();
  scene.movie = movie_.get();
  scene.quality = quality;
  // Fields are synced before the walk, so the frame shows current variable values.
  syncEditTexts(root_.get());
  emit(scene, root_.get(), view * root_->matrix, root_->colour, false);
}

void Stage::emit(Scene& scene, DisplayObject* d, const Matrix& m, const ColourTransform& c, bool mask) {
  // Invisible objects are drawn anyway when they form part of a mask.
  if (!d->visible && !mask) return;
  if (const ShapeGeometry* g = geometryOf(d)) {
    SceneItem item;
    item.geometry = g;
    item.matrix = m;
    item.colour = c;
    scene.items.push_back(item);
    return;
  }
  if (d->kind == DisplayKind::Text) return emitText(scene, d, m, c);
  if (d->kind == DisplayKind::EditText) return emitEditText(scene, d, m, c);
  std::vector<int32_t> maskEnds;
  for (auto& [depth, child] : d->children) {
    // Relies on children arriving in rising depth. Each open mask stays open through depths up to
    // its clipDepth. The first sibling deeper than that closes it. With a mask at depth 1 and
    // clipDepth 5, depths 2 to 5 are masked and depth 6 closes it. Several masks can close at
    // once.
    while (!maskEnds.empty() && depth > maskEnds.back()) {
      scene.items.push_back(Bracket(SceneItem::EndMasked));
      maskEnds.pop_back();
    }
    const Matrix cm = m * child->matrix;
    const ColourTransform cc = c * child->colour;
    // Inside a mask, a child's clipDepth is ignored and the child is drawn as part of the mask
    // shape.
    if (child->clipDepth && !mask) {
      scene.items.push_back(Bracket(SceneItem::BeginMask));
      emit(scene, child.get(), cm, cc, true);
      scene.items.push_back(Bracket(SceneItem::EndMask));
      maskEnds.push_back(child->clipDepth);
      continue;
    }
    emit(scene, child.get(), cm, cc, mask);
  }
  // Masks still open after the last child are closed here, one marker each.
  for (size_t i = 0; i < maskEnds.size(); ++i) scene.items.push_back(Bracket(SceneItem::EndMasked));
}

void Stage::emitText(Scene& scene, DisplayObject* d, const Matrix& m, const ColourTransform& c) {
  const auto& text = std::get<TextCharacter>(*d->character).text;
  const Matrix base = m * text.matrix;
  for (const TextRun& run : text.runs) {
    const auto* font = movie_->find<FontCharacter>(run.fontId);
    if (!font) continue;
    // Scales glyph units to the run height: 240 twips on a 1024 em gives 0.234.
    const double scale = run.height / font->font.emSquare;
    for (const TextGlyph& g : run.glyphs) {
      // Runs whose font is missing and glyph indices past the font's table are skipped.
      if (g.index >= font->font.glyphs.size()) continue;
      SceneItem item;
      item.geometry = &font->font.glyphs[g.index];
      item.matrix = base * Matrix{scale, 0, 0, scale, g.x, run.y};
      item.colour = c;
      item.solid = true;
      item.solidColour = run.colour;
      scene.items.push_back(item);
    }
  }
}

void Stage::emitEditText(Scene& scene, DisplayObject* d, const Matrix& m, const ColourTransform& c) {
  const auto& e = std::get<EditTextCharacter>(*d->character).definition;
  std::string text = e.html ? StripHtml(d->text) : d->text;
  // Any markup or entity that changes the text is reported as unsupported, but the stripped text
  // is still shown.
  if (e.html && text != d->text) unsupported("HTML text formatting");
  for (char& ch : text)
    if (ch == '\r') ch = '\n';
  // Each byte becomes one '*', so multibyte characters show several.
  if (e.password) text.assign(text.size(), '*');
  const auto* font = e.fontId ? movie_->find<FontCharacter>(e.fontId) : nullptr;
  if (font && e.useOutlines && !font->font.glyphs.empty()) {
    // Embedded outlines: laid out here with the font's advances, one line per break.
    const Font& f = font->font;
    // Outlined text is only used when the field asks for outlines and its font has glyphs;
    // otherwise it falls back to device text.
    const double scale = e.height / f.emSquare;
    const double lineHeight = (f.ascent + f.descent) * scale + e.leading;
    // Lines start 40 twips inside the box, with the first baseline one scaled ascent lower.
    double y = e.bounds.yMin + 40 + f.ascent * scale;
    size_t start = 0;
    // `<=` means empty text still makes one line, and a trailing '\n' adds an empty last line.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::vector<std::pair<size_t, double>> glyphs;
      double x = 0;
      for (size_t i = start; i < end; ++i) {
        auto glyph = f.glyphFor(uint8_t(text[i]));
        if (!glyph) continue;
        glyphs.emplace_back(*glyph, x);
        // Characters without a glyph add no advance. A glyph with no advance entry advances 0.6 ×
        // height.
        x += *glyph < f.advances.size() ? f.advances[*glyph] * scale : e.height * 0.6;
      }
      const double width = e.bounds.xMax - e.bounds.xMin - 80 - e.leftMargin - e.rightMargin;
      double left = e.bounds.xMin + 40 + e.leftMargin;
      // Width is the box minus 40 twips per side and the margins. For width 1000 and text 600,
      // Right shifts 400 and Center shifts 200. Justify is laid out as Left.
      if (e.align == TextAlign::Right) left += width - x;
      else if (e.align == TextAlign::Center) left += (width - x) / 2;
      for (const auto& [glyph, gx] : glyphs) {
        SceneItem item;
        item.geometry = &f.glyphs[glyph];
        item.matrix = m * Matrix{scale, 0, 0, scale, left + gx, y};
        item.colour = c;
        item.solid = true;
        item.solidColour = e.colour;
        scene.items.push_back(item);
      }
      y += lineHeight;
      start = end + 1;
    }
    return;
  }
  DeviceText t;
  t.text = text;
  // Without a font, device text uses "_sans". Its colour is transformed here, and `text` indexes
  // scene.texts.
  t.font = font ? font->font.name : "_sans";
  t.bold = font && font->font.bold;
  t.italic = font && font->font.italic;
  t.size = e.height;
  t.colour = c.apply(e.colour);
  t.bounds = e.bounds;
  t.align = e.align;
  t.wordWrap = e.wordWrap;
  t.leading = e.leading;
  SceneItem item;
  item.kind = SceneItem::Text;
  item.matrix = m;
  item.colour = c;
  item.text = uint32_t(scene.texts.size());
  scene.texts.push_back(std::move(t));
  scene.items.push_back(item);
}

}  // namespace ksx::swf
