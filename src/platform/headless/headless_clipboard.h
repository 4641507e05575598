#pragma once
// The clipboard of headless runs, private to the run.
#include <string>

#include "platform/clipboard.h"

namespace ksx {

class HeadlessClipboard final : public Clipboard {
 public:
  std::string text() override { return text_; }
  bool setText(std::string_view ansi) override {
    text_ = ansi;
    return true;
  }

 private:
  std::string text_;
};

}  // namespace ksx
