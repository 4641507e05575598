#include "document/embedded_store.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "base/ansi.h"
#include "base/file_access.h"
#include "document/blocks.h"
#include "document/inflate.h"

namespace ksx {

namespace {

constexpr const char* kStoreInflateFailed = "Uncompression failed (Embedded Sound)";
constexpr const char* kTempSpaceFull = "The temporary space is full.\nCannot write file:\n";
// No real entry comes near this; larger announced sizes are not real documents.
constexpr uint64_t kMaxEntryBytes = 512ull << 20;

// The parts of an entry name as folder names and a file name, or none when the name
// could lead out of the private folder: absolute names, drive letters, "." and ".."
// parts, empty parts and NUL bytes.
std::optional<std::vector<std::string>> SafeNameParts(const std::string& utf8) {
  std::vector<std::string> parts(1);
  for (char c : utf8) {
    if (c == '\0' || c == ':') return std::nullopt;
    if (c == '/' || c == '\\')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  for (const auto& p : parts)
    if (p.empty() || p == "." || p == "..") return std::nullopt;
  return parts;
}

// An entry's bytes as they stand in the document.
struct EntryBytes {
  std::span<const uint8_t> bytes;
  uint64_t plainSize = 0;
  bool packed = false;
};

// Hands the plain bytes to `sink` piece by piece; false when they do not unpack.
bool Unpack(const EntryBytes& e, const std::function<bool(std::span<const uint8_t>)>& sink) {
  if (!e.packed) return sink(e.bytes);
  return PlausiblePlainSize(e.bytes.size(), e.plainSize) && InflateZlibInto(e.bytes, e.plainSize, sink);
}

uint64_t FreeSpace(int dirFd) {
  struct statvfs st{};
  if (fstatvfs(dirFd, &st) != 0) return 0;
  return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
}

// Creates the entry's file in the folder open at `dir`, fresh and without following
// links; only a file this store created itself is ever truncated.
UniqueFd CreateEntryFile(int dir, const char* leaf, const std::string& path, const EmbeddedStore& store) {
  UniqueFd file(openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file && errno == EEXIST) {
    bool ours = false;
    for (const auto& e : store.entries) ours = ours || e.writtenPath == path;
    if (ours) file = UniqueFd(openat(dir, leaf, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  }
  return file;
}

// Streams an entry into the file `parts` names under `folder`, within the file budget
// and the free space there. Every folder on the way is opened without following
// links, so a planted link never redirects the write.
void WriteEntryFile(ReadContext& ctx, const EmbeddedStore& store, EmbeddedEntry& entry, const EntryBytes& bytes,
                    const std::string& folder, const std::vector<std::string>& parts) {
  std::string path = folder;
  for (const auto& p : parts) path += "/" + p;
  UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (size_t i = 0; i + 1 < parts.size() && dir; ++i)
    dir = UniqueFd(openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // A folder that is missing (or not a folder) means the file cannot be created: no message.
  if (!dir) return;
  const uint64_t written = ctx.outcome.entryBytesWritten;
  if (bytes.plainSize > ctx.options.entryFileBudget - std::min(written, ctx.options.entryFileBudget) ||
      bytes.plainSize > FreeSpace(dir.get())) {
    ctx.message(kTempSpaceFull + Utf8ToAnsi(path));
    return;
  }
  const char* leaf = parts.back().c_str();
  UniqueFd file = CreateEntryFile(dir.get(), leaf, path, store);
  if (!file) return;
  bool writeFailed = false;
  const bool unpacked = Unpack(bytes, [&](std::span<const uint8_t> piece) {
    writeFailed = !WriteAll(file.get(), piece);
    return !writeFailed;
  });
  if (!unpacked || close(file.release()) != 0) {
    // A partial file is of no use to anyone; it is ours, so it goes at once.
    unlinkat(dir.get(), leaf, 0);
    ctx.message(writeFailed || unpacked ? kTempSpaceFull + Utf8ToAnsi(path) : std::string(kStoreInflateFailed));
    return;
  }
  ctx.outcome.entryBytesWritten += bytes.plainSize;
  entry.writtenPath = path;
}

// Keeps an entry's data in memory, within the memory budget.
void HoldEntry(ReadContext& ctx, EmbeddedEntry& entry, const EntryBytes& bytes) {
  const uint64_t held = ctx.outcome.entryBytesHeld;
  if (bytes.plainSize > ctx.options.entryMemoryBudget - std::min(held, ctx.options.entryMemoryBudget)) {
    ctx.message(kStoreInflateFailed);
    return;
  }
  if (!bytes.packed) {
    entry.data.assign(bytes.bytes.begin(), bytes.bytes.end());
  } else {
    entry.data.resize(size_t(bytes.plainSize));
    if (!PlausiblePlainSize(bytes.bytes.size(), bytes.plainSize) || !InflateZlibExact(bytes.bytes, entry.data)) {
      entry.data.clear();
      entry.data.shrink_to_fit();
      ctx.message(kStoreInflateFailed);
      return;
    }
  }
  ctx.outcome.entryBytesHeld += bytes.plainSize;
}

// Where an entry's data goes: a file of the tool's folder, a file entry's file in the
// private folder, or memory.
void PlaceEntry(ReadContext& ctx, const EmbeddedStore& store, EmbeddedEntry& entry, const EntryBytes& bytes,
                size_t index) {
  if (bytes.plainSize == 0) return;
  if (bytes.plainSize > kMaxEntryBytes) return ctx.message(kStoreInflateFailed);
  const ReadOptions& o = ctx.options;
  if (!o.entryDataFolder.empty())
    return WriteEntryFile(ctx, store, entry, bytes, o.entryDataFolder, {"entry-" + std::to_string(index + 1)});
  if (entry.entryKind >= 10 && !ctx.keepStored() && !o.privateTempFolder.empty()) {
    if (const auto parts = SafeNameParts(AnsiToUtf8(entry.entryName)))
      WriteEntryFile(ctx, store, entry, bytes, o.privateTempFolder, *parts);
    return;
  }
  HoldEntry(ctx, entry, bytes);
}

// One entry, its data left where it stands; false when the document ended inside it.
bool ReadEntry(ReadContext& ctx, EmbeddedEntry& entry, EntryBytes& bytes) {
  ByteReader& in = ctx.in;
  entry.entryKind = in.u32();
  const uint32_t plainSize = in.u32();
  if (!in.ok()) return false;
  if (ctx.version < 11) {
    if (!in.has(plainSize)) return false;
    bytes = {in.raw(plainSize), plainSize, false};
  } else if (plainSize != 0) {
    const uint32_t packedSize = in.u32();
    entry.packed = packedSize != 0;
    const uint32_t count = entry.packed ? packedSize : plainSize;
    if (!in.ok() || !in.has(count)) return false;
    bytes = {in.raw(count), plainSize, entry.packed};
    if (entry.packed && ctx.keepStored()) entry.stored.assign(bytes.bytes.begin(), bytes.bytes.end());
  }
  entry.entryName = in.string();
  return in.ok();
}

}  // namespace

void ReadStore(ReadContext& ctx, EmbeddedStore& store) {
  store.clear();
  const uint32_t count = ctx.in.u32();
  // Entries are appended as they arrive; the count itself is never trusted.
  for (uint32_t i = 0; i < count && ctx.in.ok(); ++i) {
    EmbeddedEntry entry;
    EntryBytes bytes;
    if (!ReadEntry(ctx, entry, bytes)) break;
    PlaceEntry(ctx, store, entry, bytes, i);
    store.entries.push_back(std::move(entry));
  }
  if (!ctx.in.ok()) ctx.stop();
}

void WriteStore(ByteWriter& out, const EmbeddedStore& store, int32_t version) {
  out.u32(uint32_t(store.entries.size()));
  for (const auto& e : store.entries) {
    out.u32(e.entryKind);
    out.u32(uint32_t(e.data.size()));
    if (version >= 11 && !e.data.empty()) {
      std::vector<uint8_t> packed;
      if (e.packed) packed = e.stored.empty() ? DeflateZlib(e.data) : e.stored;
      out.u32(uint32_t(packed.size()));
      out.raw(packed.empty() ? std::span<const uint8_t>(e.data) : std::span<const uint8_t>(packed));
    } else {
      out.raw(e.data);
    }
    out.string(e.entryName);
  }
}

const EmbeddedEntry* EmbeddedStore::FindEntry(std::string_view name) const {
  for (const auto& e : entries)
    if (AnsiEqualsIgnoreCase(e.entryName, name)) return &e;
  return nullptr;
}

void EmbeddedStore::DeleteTemporaryFiles() {
  for (auto& e : entries) {
    if (e.writtenPath.empty()) continue;
    unlink(e.writtenPath.c_str());
    e.writtenPath.clear();
  }
}

}  // namespace ksx
