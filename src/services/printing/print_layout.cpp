/*
 * Places print content in device pixels. PlacePagePicture sizes and centres a window picture.
 * BreakParagraph wraps one paragraph to a width. LayoutText splits text at carriage returns, wraps
 * each paragraph and stacks the lines onto pages within margins. All widths come from the
 * TextMeasure callbacks, tabs jump to stops every eight average widths, and Runs cuts each wrapped
 * line into runs starting at those stops.
 */
#include "services/printing/print_layout.h"

#include <algorithm>

namespace ksx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the pen is after `c` at `x`: tab stops lie every eight average widths.
int64_t Advance(int64_t x, char c, const TextMeasure& m) {
  if (c != '\t') return x + m.advance(uint8_t(c));
  // The stop is at least 1, so the division is never by zero. With averageWidth 10 the stop is 80:
  // x 85 goes to 160, and x 80 also goes to 160, so a tab always moves forward.
  const int64_t stop = std::max<int64_t>(1, int64_t(m.averageWidth) * 8);
  return (x / stop + 1) * stop;
}

std::vector<TextRun> Runs(std::string_view line, const TextMeasure& m) {
  // The first run starts at 0. Each tab starts a new run at the stop it reaches and is itself
  // dropped. Empty runs are erased, so "\tab" gives a single run at the first stop.
  std::vector<TextRun> runs(1);
  int64_t x = 0;
  for (char c : line) {
    x = Advance(x, c, m);
    if (c == '\t') {
      runs.push_back({int32_t(std::min<int64_t>(x, INT32_MAX)), {}});
    } else {
      runs.back().text += c;
    }
  }
  std::erase_if(runs, [](const TextRun& r) { return r.text.empty(); });
  return runs;
}

}  // namespace

std::optional<Rect> PlacePagePicture(int32_t scalePercent, PaperPixels paper, int32_t windowWidth, int32_t windowHeight) {
  if (paper.width <= 0 || paper.height <= 0 || windowWidth <= 0 || windowHeight <= 0) return std::nullopt;
  const double r = scalePercent * 0.01;
  // Width is a share of the paper width, and height keeps the window's aspect ratio. Paper 2480 at
  // 50% gives pw 1240; a 800×600 window then gives ph 930.
  const int64_t pw = int64_t(paper.width * r);
  const int64_t ph = int64_t(double(pw) * windowHeight / windowWidth);
  // Centring offset: (1 - 0.5) × 2480 × 0.5 = 620. Exactly 100% uses 0 directly.
  const int64_t x = scalePercent != 100 ? int64_t((1 - r) * paper.width * 0.5) : 0;
  auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return Rect{clamp(x), 0, clamp(x + pw), clamp(ph)};
}

std::vector<std::vector<TextRun>> BreakParagraph(std::string_view paragraph, int32_t width, const TextMeasure& m) {
  std::vector<std::vector<TextRun>> lines;
  size_t pos = 0;
  if (paragraph.empty()) return {{}};
  while (pos < paragraph.size()) {
    // The characters that fit, at least one; the last white space among them.
    int64_t x = 0;
    size_t end = pos;
    size_t lastBlank = std::string_view::npos;
    while (end < paragraph.size()) {
      const int64_t next = Advance(x, paragraph[end], m);
      // The first character of a line is always taken even when wider than width, so the outer
      // loop always moves on.
      if (next > width && end > pos) break;
      if (IsBlank(paragraph[end])) lastBlank = end;
      x = next;
      ++end;
    }
    // Only a line cut before the paragraph's end moves back to just after its last blank; the
    // final line keeps everything.
    if (end < paragraph.size() && lastBlank != std::string_view::npos && lastBlank + 1 > pos) end = lastBlank + 1;
    lines.push_back(Runs(paragraph.substr(pos, end - pos), m));
    pos = end;
    while (pos < paragraph.size() && IsBlank(paragraph[pos])) ++pos;
  }
  return lines;
}

std::vector<TextPage> LayoutText(std::string_view text, PaperPixels paper, const TextMeasure& m) {
  // Left margin is 3.75% of the width, the others 2.5%: paper 2480 wide gives left 93 and right
  // 62.
  const int32_t left = int32_t(1.5 * 0.025 * paper.width);
  const int32_t top = int32_t(0.025 * paper.height);
  const int32_t right = int32_t(0.025 * paper.width);
  const int32_t bottom = paper.height - int32_t(0.025 * paper.height);
  const int32_t width = std::max(1, paper.width - left - right);
  const int32_t lineHeight = std::max(1, m.lineHeight);
  std::vector<TextPage> pages(1);
  int32_t y = top;
  auto addLine = [&](std::vector<TextRun> runs) {
    // A new page starts only when the current one already has a line, so a line taller than the
    // printable height still lands somewhere.
    if (y + lineHeight > bottom && !pages.back().lines.empty()) {
      pages.push_back({});
      pages.back().number = int32_t(pages.size());
      y = top;
    }
    for (TextRun& r : runs) r.x += left;
    pages.back().lines.push_back({y, std::move(runs)});
    y += lineHeight;
  };
  while (true) {
    const size_t cr = text.find('\r');
    for (auto& line : BreakParagraph(text.substr(0, cr), width, m)) addLine(std::move(line));
    if (cr == std::string_view::npos) break;
    text.remove_prefix(cr + 1);
    // "\r\n" counts as one break, and a trailing break adds no empty paragraph; empty text still
    // yields one empty line.
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    if (text.empty()) break;
  }
  // The number sits below the bottom margin by a quarter of the margin's height.
  for (TextPage& p : pages) p.numberAt = {paper.width / 2, bottom + int32_t(0.25 * 0.025 * paper.height)};
  return pages;
}

}  // namespace ksx
