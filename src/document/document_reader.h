#pragma once
// Reading a KSD document into the model. The reader never trusts a size: every
// count and length is checked against the bytes that exist before anything is
// reserved, and a broken stream ends the read with what was read so far.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "document/document.h"

namespace ksx {

struct ReadOptions {
  // Keep every block's stored bytes and embedded files in memory (tools that write
  // documents back); the player leaves this off.
  bool keepStored = false;
  // Where file entries of the embedded store are written; empty keeps them in memory.
  std::string privateTempFolder;
  // Tools that must not hold a document's contents: every entry's data goes into a
  // file "entry-N" here (N counting entries from 1) instead of memory.
  std::string entryDataFolder;
  // What the entries of one document may take together: held in memory, and written
  // to files (never more than the free space of their file system either). An entry
  // beyond them is skipped, as one that does not unpack is.
  uint64_t entryMemoryBudget = uint64_t(256) << 20;
  uint64_t entryFileBudget = uint64_t(4) << 30;
  // Set while the player starts: a bad document then closes no window.
  bool startingUp = false;
  // The message-box channel; every message is also listed in the outcome.
  std::function<void(const std::string&)> message;
};

struct ReadOutcome {
  bool loadFailed = false;      // not a KSD document
  bool requestClose = false;    // the window is asked to close (not during start-up)
  bool closeNow = false;        // the window closes at once (version error, not during start-up)
  bool truncated = false;       // the stream ended early or a refused block stopped the read
  std::vector<std::string> messages;
  uint64_t entryBytesHeld = 0;     // embedded entries' data kept in memory
  uint64_t entryBytesWritten = 0;  // and written to files
};

// Reads one document into `doc`. Pages, masters and embedded files are replaced;
// settings an older document does not store keep their previous values.
ReadOutcome ReadDocument(std::span<const uint8_t> bytes, Document& doc, const ReadOptions& options = {});

// The version number of a magic string: the digits left after every "Kestrelix" is
// removed (0 when they do not start with a digit), saturating at INT32_MAX.
int32_t VersionFromMagic(std::string_view magic);

}  // namespace ksx
