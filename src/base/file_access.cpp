/*
 * Thin layer over POSIX calls: UniqueFd owns one descriptor, OpenForReading and OpenForWriting
 * open without blocking and keep only regular files, and the whole-file read, write, copy and
 * replace helpers build on them. Size bounds are checked at open and again while reading, as a
 * file can grow meanwhile.
 */
#include "base/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ksx {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this guard a self-move would close the descriptor and then keep it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

ReadableFile OpenForReading(const std::string& path, uint64_t maxBytes) {
  ReadableFile file;
  // O_NONBLOCK: opening a FIFO without a writer, or a device, returns at once.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    // errno is read straight after open fails, before another call can change it.
    file.error = errno == ENOENT || errno == ENOTDIR ? FileError::Missing : FileError::CannotOpen;
    return file;
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    file.error = FileError::NotRegular;
    return file;
  }
  if (uint64_t(st.st_size) > maxBytes) {
    file.error = FileError::TooLarge;
    return file;
  }
  file.fd = std::move(fd);
  file.size = uint64_t(st.st_size);
  return file;
}

FileBytes ReadWholeFile(const std::string& path, uint64_t maxBytes) {
  FileBytes out;
  ReadableFile file = OpenForReading(path, maxBytes);
  if (!file) {
    out.error = file.error;
    return out;
  }
  out.bytes.resize(size_t(file.size));
  size_t have = 0;
  for (;;) {
    // One byte more than the file had: a file that grew meanwhile is noticed.
    if (have == out.bytes.size()) {
      if (have > maxBytes) break;
      // Each step adds the larger of the bytes so far and 4096, capped at maxBytes + 1 in all.
      // E.g. maxBytes 10000, a 5000-byte file that grew: the buffer goes 5000, 10000, 10001, and a
      // byte landing in that last slot makes it TooLarge.
      out.bytes.resize(have + std::min<size_t>(std::max<size_t>(have, 4096), size_t(maxBytes - have) + 1));
    }
    const ssize_t n = ::read(file.fd.get(), out.bytes.data() + have, out.bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.bytes.clear();
      out.error = FileError::ReadFailed;
      return out;
    }
    if (n == 0) break;
    have += size_t(n);
  }
  if (have > maxBytes) {
    out.bytes.clear();
    out.error = FileError::TooLarge;
    return out;
  }
  out.bytes.resize(have);
  return out;
}

UniqueFd OpenForWriting(const std::string& path, WriteMode mode) {
  // No O_TRUNC here: what stands at the path is looked at before anything changes.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                       (mode == WriteMode::Append ? O_APPEND : 0),
                     0666));
  if (!fd) return fd;
  struct stat st{};
  // Truncation waits until the file is known to be regular, so a device or FIFO met here is left
  // untouched.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return UniqueFd();
  if (mode == WriteMode::Truncate && ::ftruncate(fd.get(), 0) != 0) return UniqueFd();
  // Back to blocking writes, which a regular file never holds up.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure so the loop cannot spin.
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  UniqueFd fd = OpenForWriting(path, WriteMode::Truncate);
  if (!fd || !WriteAll(fd.get(), bytes)) return false;
  // release() hands the descriptor to close, so close's result, which can report a failed write,
  // reaches the caller without a second close.
  return ::close(fd.release()) == 0;
}

bool CopyRegularFile(const std::string& from, const std::string& to, uint64_t maxBytes) {
  ReadableFile in = OpenForReading(from, maxBytes);
  if (!in) return false;
  // A file copied onto itself would be emptied before a byte is read.
  struct stat source{}, target{};
  if (::fstat(in.fd.get(), &source) != 0) return false;
  // stat follows links, so a link at `to` that points at the source is caught.
  if (::stat(to.c_str(), &target) == 0 && target.st_dev == source.st_dev && target.st_ino == source.st_ino)
    return false;
  UniqueFd out = OpenForWriting(to, WriteMode::Truncate);
  if (!out) return false;
  uint8_t block[65536];
  for (uint64_t copied = 0;;) {
    const ssize_t n = ::read(in.fd.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    copied += uint64_t(n);
    // Counted while copying, since the source may have grown after OpenForReading sized it.
    if (copied > maxBytes || !WriteAll(out.get(), std::span(block, size_t(n)))) return false;
  }
  return ::close(out.release()) == 0;
}

FileStream StreamOf(UniqueFd fd, const char* mode) {
  if (!fd) return nullptr;
  std::FILE* f = ::fdopen(fd.get(), mode);
  // Released only when fdopen took the descriptor; otherwise UniqueFd still closes it.
  if (f) fd.release();
  return FileStream(f);
}

ReplacementFile::ReplacementFile(const std::string& target) : target_(target), path_(target + ".XXXXXX") {
  // mkostemp fills in the XXXXXX of path_, so path_ names the file made.
  fd_ = UniqueFd(::mkostemp(path_.data(), O_CLOEXEC));
  if (!fd_) {
    path_.clear();
    return;
  }
  struct stat st{};
  // Only an existing target's permission bits are copied; otherwise mkostemp's own mode stays.
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd_.get(), st.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool ReplacementFile::commit() {
  if (!fd_) return false;
  const bool closed = ::close(fd_.release()) == 0;
  // A failed rename leaves path_ set so the destructor removes the temporary file; success clears
  // it so the new target is kept.
  if (!closed || ::rename(path_.c_str(), target_.c_str()) != 0) return false;
  path_.clear();
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ksx
