/*
 * Sets the named script variable (empty text when no number is given) and, when a page object has
 * that name, its caption, repainting it; messages go to the script bridge's box.
 */
#include "app/player_song_list.h"

#include "app/message_loop.h"
#include "app/player_context.h"
#include "app/script_bridge.h"
#include "document/page_object.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

namespace ksx {

void PlayerSongList::publish(std::string_view name, std::optional<double> number, std::string_view caption) {
  if (number)
    ctx_.variables.setNumber(name, *number);
  else
    ctx_.variables.setText(name, "");
  // Without a page object of that name, only the variable changes.
  PageObject* object = ctx_.engine.findObject(name, true);
  if (!object) return;
  object->caption = caption;
  ctx_.loop.invalidate(object->rect);
}

void PlayerSongList::message(std::string_view text) { ctx_.scripts.showMessage(text); }

}  // namespace ksx
