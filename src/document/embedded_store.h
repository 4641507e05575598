#pragma once
// Sounds and files carried inside the document. File entries are written into the
// private temporary folder when read; the store deletes the files it wrote when it goes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

struct EmbeddedEntry {
  uint32_t entryKind = 0;  // 1..7 sounds, 10 and above files, others kept in memory
  std::vector<uint8_t> data;  // empty once a file entry has been written out
  std::string entryName;
  bool packed = false;           // stored deflated (documents of version 11 and later)
  std::vector<uint8_t> stored;   // the packed bytes as read, when the reader keeps them
  std::string writtenPath;       // the file this run created for the entry, if any
};

class EmbeddedStore {
 public:
  EmbeddedStore() = default;
  EmbeddedStore(const EmbeddedStore&) = delete;
  EmbeddedStore& operator=(const EmbeddedStore&) = delete;
  ~EmbeddedStore() { DeleteTemporaryFiles(); }

  std::vector<EmbeddedEntry> entries;

  // The first entry whose name equals `name` ignoring letter case.
  const EmbeddedEntry* FindEntry(std::string_view name) const;
  // Deletes the files this store wrote (never anything else) and forgets them.
  void DeleteTemporaryFiles();
  void clear() {
    DeleteTemporaryFiles();
    entries.clear();
  }
};

}  // namespace ksx
