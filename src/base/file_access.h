#pragma once
// The one way the player opens files it did not make itself: never blocking (a FIFO
// or a device at the place of a file must not stall a run), only regular files, and
// never more bytes than the caller's bound. Paths are paths of this machine; document
// paths reach here through the path resolver.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

// Documents and packages are read whole; none real comes near this.
inline constexpr uint64_t kMaxDocumentFileBytes = uint64_t(1) << 30;
// Picture files: a 24-bit BMP at the pixel-block ceiling, with room for padding.
inline constexpr uint64_t kMaxPictureFileBytes = 160ull << 20;
// Text files scanned line by line (script file functions).
inline constexpr uint64_t kMaxScannedTextBytes = uint64_t(1) << 30;
// Whole files copied for a document.
inline constexpr uint64_t kMaxCopiedFileBytes = uint64_t(4) << 30;

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

enum class FileError { None, Missing, NotRegular, TooLarge, CannotOpen, ReadFailed };

// A regular file open for reading, and its size when opened.
struct ReadableFile {
  UniqueFd fd;
  uint64_t size = 0;
  FileError error = FileError::None;
  explicit operator bool() const { return bool(fd); }
};
// Refuses files larger than `maxBytes`.
ReadableFile OpenForReading(const std::string& path, uint64_t maxBytes);

struct FileBytes {
  std::vector<uint8_t> bytes;
  FileError error = FileError::None;
  explicit operator bool() const { return error == FileError::None; }
};
// The whole file; TooLarge when it has (or grows to) more than `maxBytes`.
FileBytes ReadWholeFile(const std::string& path, uint64_t maxBytes);

enum class WriteMode { Truncate, Append };
// A regular file open for writing, created (mode 0666 less the umask) when missing.
// Devices, FIFOs and sockets are refused without being written to.
UniqueFd OpenForWriting(const std::string& path, WriteMode mode);

bool WriteAll(int fd, std::span<const uint8_t> bytes);
inline bool WriteAll(int fd, std::string_view text) {
  return WriteAll(fd, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Writes a whole file, replacing what was there.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// Copies the regular file `from` (at most `maxBytes`) over or to `to`.
bool CopyRegularFile(const std::string& from, const std::string& to, uint64_t maxBytes);

// A stdio stream over a file opened here (fclose closes it); null when `fd` is not open.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileStream = std::unique_ptr<std::FILE, FileCloser>;
FileStream StreamOf(UniqueFd fd, const char* mode);

// A new file beside `target` under an unpredictable name (mkstemp), with the access
// mode of the file it replaces. commit() renames it over the target; a replacement
// never committed is removed.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  int fd() const { return fd_.get(); }
  explicit operator bool() const { return bool(fd_); }
  bool commit();

 private:
  std::string target_;
  std::string path_;
  UniqueFd fd_;
};

// Whether `path` names a regular file (following links), for libraries that open
// files by name themselves.
bool IsRegularFile(const std::string& path);

}  // namespace ksx
