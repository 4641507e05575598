#pragma once
// The desktop clipboard through SDL; texts cross it as UTF-8.
#include <memory>
#include <string>

#include "platform/clipboard.h"

namespace ksx {

class SdlClipboard final : public Clipboard {
 public:
  // None when no display can be reached.
  static std::unique_ptr<SdlClipboard> Open(std::string* error = nullptr);
  ~SdlClipboard() override;
  SdlClipboard(const SdlClipboard&) = delete;
  SdlClipboard& operator=(const SdlClipboard&) = delete;

  std::string text() override;
  bool setText(std::string_view ansi) override;

 private:
  SdlClipboard() = default;
};

}  // namespace ksx
