/*
 * Holds the default CSS as one text constant, giving HTML elements their display types, margins,
 * fonts, colours and table roles.
 */
#include "controls/html/module/default_style.h"

namespace ksx::controls {

// Elements such as head, script, style and title get display none, so their text is never laid
// out. The body gets 16px Times New Roman, the same face the page canvas falls back to for an
// empty family list. Heading sizes and margins are in em, so an h1 is 2 times 16, 32 pixels, and
// its .67em margins are about 21 pixels each. Table parts get the CSS table display types, links
// are blue and underlined, hidden inputs are not shown, and br is a block.
const char* const kDefaultStyle = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4,
h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article,
aside, main, figure, figcaption, details, summary { display: block; }
head, script, style, title, meta, link, base, noscript, template, param, option, datalist { display: none; }
html { background-color: white; }
body { margin: 8px; color: black; font-family: "Times New Roman"; font-size: 16px; line-height: normal; }
p, blockquote, ul, ol, dl, fieldset, form, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin-top: .67em; margin-bottom: .67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: .83em; margin-bottom: .83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: .83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: .67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, tt, code, kbd, samp { font-family: "Courier New"; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
center { text-align: center; }
hr { border: 1px inset gray; margin-top: .5em; margin-bottom: .5em; height: 0; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dd { margin-left: 40px; }
table { display: table; border-spacing: 2px; border-collapse: separate; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
a:link, a { color: #0000EE; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
input, select, textarea, button { display: inline-block; border: 2px inset #C0C0C0;
  background-color: white; padding: 1px 2px; font-family: Arial; font-size: 13px; }
button, input[type="submit"], input[type="button"], input[type="reset"] { border: 2px outset #C0C0C0;
  background-color: #C0C0C0; }
input[type="hidden"] { display: none; }
textarea { white-space: pre; }
br { display: block; }
)css";

}  // namespace ksx::controls
