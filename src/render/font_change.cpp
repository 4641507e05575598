/*
 * Turns a script's font key and value into edits of a font record and reports whether anything
 * changed, then makes an object follow its new font. Text buttons are marked to use their own font
 * and paragraphs drop their layout. Text and edit boxes are drawn once on an unseen one-row
 * surface, so drawing can update their rectangle. The returned repaint area joins the rectangle
 * from before the change with the one after it.
 */
#include "render/font_change.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/ansi.h"
#include "base/numbers.h"
#include "document/object_fields/text_fields.h"
#include "render/edit_box_draw.h"
#include "render/paragraph.h"
#include "render/text_draw.h"

namespace ksx {
namespace {

bool Is(std::string_view value, std::string_view word) { return AnsiEqualsIgnoreCase(value, word); }

// Writes only when the value differs, so callers learn whether the record changed; setting the
// value it already holds returns false.
template <typename T>
bool Assign(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

bool ChangeFont(FontRecord& font, FontKey key, std::string_view value) {
  if (value.empty()) return false;
  switch (key) {
    case FontKey::Name:
      if (value.size() > FontRecord::kMaxFaceName) return false;
      return Assign(font.faceName, std::string(value));
    case FontKey::Style: {
      struct Style {
        std::string_view name;
        int32_t weight;
        uint8_t italic;
      };
      // Names match without regard to case; a value matching none of the four leaves weight and
      // italic as they were and returns false.
      for (const Style s : {Style{"REGULAR", 400, 0}, {"ITALIC", 400, 1}, {"BOLD", 700, 0}, {"BOLDITALIC", 700, 1}}) {
        if (!Is(value, s.name)) continue;
        const bool weight = Assign(font.weight, s.weight);  // both assigned, whichever changes
        return Assign(font.italic, s.italic) || weight;
      }
      return false;
    }
    case FontKey::Size: {
      // strtod reads the leading number and ignores the rest; text with no number gives 0, which
      // ends as a height of 0.
      const double points = std::strtod(std::string(value).c_str(), nullptr);
      if (!std::isfinite(points)) return false;
      // Whole points, then the rounding of a multiply-divide.
      const int64_t whole = SaturateTo<int32_t>(std::trunc(points));
      // For example "10.5" truncates to 10, and 10 × 96 / 72 = 13.33 rounds to 13, so the height
      // stored is −13.
      const int64_t pixels = std::llround(double(whole) * kScreenPixelsPerInch / 72.0);
      return Assign(font.height, SaturateTo<int32_t>(-pixels));
    }
    case FontKey::Script:
      // The digits are read in base 10 and the result is narrowed to 8 bits, so "300" stores 44; a
      // value that is not a number gives 0.
      return Assign(font.charSet, uint8_t(std::strtol(std::string(value).c_str(), nullptr, 10)));
    case FontKey::Effect: {
      struct Effect {
        std::string_view name;
        uint8_t underline, strikeOut;
      };
      for (const Effect e : {Effect{"NONE", 0, 0}, {"UNDERLINE", 1, 0}, {"STRIKEOUT", 0, 1}, {"STRIKEUNDER", 1, 1}}) {
        if (!Is(value, e.name)) continue;
        const bool underline = Assign(font.underline, e.underline);
        return Assign(font.strikeOut, e.strikeOut) || underline;
      }
      return false;
    }
  }
  // Reached only for a key outside the enum's five values.
  return false;
}

void MeasureByDrawing(PageObject& object, FontCache& fonts, int32_t clientWidth) {
  if (object.kind != ObjectKind::Text && object.kind != ObjectKind::EditBox) return;
  // A scratch surface as wide as the window, one row high.
  const int32_t width = std::max(clientWidth, 1);
  Surface32 scratch{width, 1, std::vector<uint32_t>(size_t(width), 0)};
  Canvas canvas(scratch);
  DrawContext context{canvas, fonts};
  if (object.kind == ObjectKind::Text)
    DrawTextObject(context, object);
  else
    DrawEditBox(context, object);
}

Rect FollowFontChange(PageObject& object, FontCache& fonts, int32_t clientWidth) {
  const Rect before = object.rect;
  switch (object.kind) {
    case ObjectKind::TextBTN:
      TextButtonFields{object}.customFont() = 1;
      break;
    case ObjectKind::Paragraph:
      DiscardParagraphLayout(object);
      break;
    case ObjectKind::Text:
    case ObjectKind::EditBox:
      MeasureByDrawing(object, fonts, clientWidth);
      break;
    default:
      break;
  }
  return before.unite(object.rect);
}

}  // namespace ksx
