#include "document/embedded_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/ansi.h"
#include "document/blocks.h"
#include "document/inflate.h"

namespace ksx {

namespace {

constexpr const char* kStoreInflateFailed = "Uncompression failed (Embedded Sound)";
constexpr const char* kTempSpaceFull = "The temporary space is full.\nCannot write file:\n";
// Entries are held in memory whole; larger announced sizes are not real documents.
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

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::span<const uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data = data.subspan(size_t(n));
  }
  return true;
}

// Writes a file entry into the private folder. Every folder on the way is opened
// without following links and the file is created fresh, so a planted link never
// redirects the write; only a file this store created is ever truncated.
void WriteEntryFile(ReadContext& ctx, const EmbeddedStore& store, EmbeddedEntry& entry) {
  const auto parts = SafeNameParts(AnsiToUtf8(entry.entryName));
  if (!parts) return;
  std::string path = ctx.options.privateTempFolder;
  for (const auto& p : *parts) path += "/" + p;

  Fd dir(open(ctx.options.privateTempFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (size_t i = 0; i + 1 < parts->size() && dir.get() >= 0; ++i)
    dir.reset(openat(dir.get(), (*parts)[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // A folder that is missing (or not a folder) means the file cannot be created: no message.
  if (dir.get() < 0) return;

  const char* leaf = parts->back().c_str();
  Fd file(openat(dir.get(), leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0 && errno == EEXIST) {
    bool ours = false;
    for (const auto& e : store.entries) ours = ours || e.writtenPath == path;
    if (ours) file.reset(openat(dir.get(), leaf, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  }
  if (file.get() < 0) return;
  if (!WriteAll(file.get(), entry.data)) {
    // A partial file is of no use to anyone; it is ours, so it goes at once.
    unlinkat(dir.get(), leaf, 0);
    ctx.message(kTempSpaceFull + Utf8ToAnsi(path));
    return;
  }
  entry.writtenPath = path;
}

// One entry; false when the document ended inside it.
bool ReadEntry(ReadContext& ctx, EmbeddedEntry& entry) {
  ByteReader& in = ctx.in;
  entry.entryKind = in.u32();
  if (ctx.version < 11) {
    const uint32_t size = in.u32();
    if (!in.ok() || !in.has(size)) return false;
    const auto data = in.raw(size);
    entry.data.assign(data.begin(), data.end());
  } else {
    const uint32_t plainSize = in.u32();
    if (plainSize != 0) {
      const uint32_t packedSize = in.u32();
      entry.packed = packedSize != 0;
      const uint32_t count = entry.packed ? packedSize : plainSize;
      if (!in.ok() || !in.has(count)) return false;
      const auto data = in.raw(count);
      if (!entry.packed) {
        entry.data.assign(data.begin(), data.end());
      } else {
        if (ctx.keepStored()) entry.stored.assign(data.begin(), data.end());
        if (plainSize <= kMaxEntryBytes && PlausiblePlainSize(packedSize, plainSize)) {
          entry.data.resize(plainSize);
          if (!InflateZlibExact(data, entry.data)) entry.data.clear();
        }
        if (entry.data.empty()) ctx.message(kStoreInflateFailed);
      }
    }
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
    if (!ReadEntry(ctx, entry)) break;
    if (entry.entryKind >= 10 && !ctx.keepStored() && !ctx.options.privateTempFolder.empty()) {
      if (!entry.data.empty()) WriteEntryFile(ctx, store, entry);
      entry.data.clear();
      entry.data.shrink_to_fit();
    }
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
