#pragma once
// The look every page starts from before its own style sheets: block elements, margins,
// headings, lists, tables, links and forms drawn as static boxes.
namespace ksx::controls {

extern const char* const kDefaultStyle;

}  // namespace ksx::controls
