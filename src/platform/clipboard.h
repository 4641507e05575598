#pragma once
// The system clipboard's text, as Windows-1252.
#include <string>
#include <string_view>

namespace ksx {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empty when the clipboard holds no text.
  virtual std::string text() = 0;
  virtual bool setText(std::string_view ansi) = 0;
};

}  // namespace ksx
