#pragma once
// The desktop starts the player with --choose: for a document it was given, or, when
// it was given none, to let the user pick one.
#include <string>

#include "app/player_options.h"
#include "platform/dialogs.h"

namespace ksx {

// What the chooser offers: KSD documents, by their name.
OpenFileRequest DocumentChooserRequest();

// Fills in the document a --choose start without one runs, asking `chooser`, when the
// player at `exePath` carries no project of its own (one that does runs it, as without
// --choose). False when the user cancelled: the player ends without a word.
bool ChooseDocument(PlayerOptions& options, const std::string& exePath, Dialogs& chooser);

}  // namespace ksx
