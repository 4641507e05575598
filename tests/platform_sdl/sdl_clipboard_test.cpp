#include "platform/sdl/sdl_clipboard.h"

#include <gtest/gtest.h>

#include "desktop_fixture.h"

namespace ksx {
namespace {

using DesktopClipboard = DesktopTest;

TEST_F(DesktopClipboard, TextsCrossAsWindows1252) {
  std::string error;
  std::unique_ptr<SdlClipboard> clipboard = SdlClipboard::Open(&error);
  ASSERT_TRUE(clipboard) << error;
  const std::string texts[] = {"plain", "Caf\xE9 \x80 \x93quoted\x94\r\nnext line", ""};
  for (const std::string& text : texts) {
    EXPECT_TRUE(clipboard->setText(text));
    EXPECT_EQ(clipboard->text(), text);
  }
  // What other programs see is UTF-8.
  ASSERT_TRUE(clipboard->setText("\x80"));
  char* utf8 = SDL_GetClipboardText();
  EXPECT_STREQ(utf8, "\xE2\x82\xAC");
  SDL_free(utf8);
  // Text another program put there in UTF-8 comes back in the player's code page.
  SDL_SetClipboardText("\xC3\xBC \xE4\xB8\xAD");
  EXPECT_EQ(clipboard->text(), "\xFC ?");
}

}  // namespace
}  // namespace ksx
