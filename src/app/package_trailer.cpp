/*
 * Finds, reads and writes the document appended to a stand-alone package. ParseTrailer reads the
 * last 63 bytes and turns D into the document's offset. Locate adds the magic check for bytes in
 * memory, and FindPackage copies the D bytes out. ReadPackageFile does the same on disk with
 * pread, reading the trailer, then the magic, then the D bytes. BuildPackage checks the document,
 * uses Locate to cut any earlier document from the executable, and appends the new document and
 * AppendTrailer's bytes; FormatInstanceId and NewInstanceId make the 38-character id.
 */
#include "app/package_trailer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>

namespace ksx {
namespace {

constexpr std::string_view kOneInstance = "ONEINSTANCE";
constexpr std::string_view kStandAlone = "STANDALONE";
constexpr std::string_view kMagic = "Kestrelix";
// The 11 marker bytes plus the 38-byte id.
constexpr size_t kMarkerAndIdSize = 49;  // bytes between the document and "STANDALONE"
// The document must at least hold its length prefix and the magic word, so a D
// that would put the magic inside the trailer is refused.
constexpr uint64_t kMinD = kMarkerAndIdSize + 1 + 9;

bool Equals(std::span<const uint8_t> bytes, std::string_view text) {
  return bytes.size() == text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

PackageLookup Failed(PackageFailure failure, std::string message) {
  PackageLookup out;
  out.failure = failure;
  out.message = std::move(message);
  return out;
}

PackageLookup CannotOpen(const std::string& path) {
  return Failed(PackageFailure::CannotOpen, "Cannot Open " + path + "\n");
}

PackageLookup BadOffset() {
  return Failed(PackageFailure::BadOffset, "Corrupted stand-alone file (2)");
}

// Reads the trailer from the last bytes of a file of `fileSize` bytes and works out
// where the document starts. `tail` holds the last min(fileSize, 63) bytes.
PackageLookup ParseTrailer(uint64_t fileSize, std::span<const uint8_t> tail) {
  // A file shorter than the trailer is refused before any byte is looked at.
  if (fileSize < kTrailerSize || tail.size() != kTrailerSize)
    return Failed(PackageFailure::NoTrailer, "Corrupted stand-alone file (1)");
  if (!Equals(tail.subspan(49, 10), kStandAlone))
    return Failed(PackageFailure::NoTrailer, "Corrupted stand-alone file (1)");

  PackageLookup out;
  out.oneInstance = Equals(tail.subspan(0, 11), kOneInstance);
  out.instanceId.assign(reinterpret_cast<const char*>(tail.data() + 11), kInstanceIdSize);
  const uint64_t d = uint64_t(tail[59]) | uint64_t(tail[60]) << 8 | uint64_t(tail[61]) << 16 |
                     uint64_t(tail[62]) << 24;
  // D must reach past marker and id to a length byte and the magic, and the document cannot start
  // before the file. For a 163-byte file with D = 149, the document starts at 163 - 14 - 149 = 0.
  if (d < kMinD || d + 14 > fileSize) return BadOffset();
  out.projectOffset = fileSize - 14 - d;
  return out;
}

// The trailer and magic check over bytes in memory; the project is not copied.
PackageLookup Locate(std::span<const uint8_t> file) {
  const size_t size = file.size();
  PackageLookup found =
      ParseTrailer(size, size >= kTrailerSize ? file.subspan(size - kTrailerSize) : file);
  // The magic sits one byte into the document; kMinD keeps this read inside the file.
  if (found.ok() && !Equals(file.subspan(size_t(found.projectOffset) + 1, kMagic.size()), kMagic))
    return BadOffset();
  return found;
}

uint64_t StoredD(const PackageLookup& found, uint64_t fileSize) {
  // D is worked out again from the offset, since the lookup keeps only the offset.
  return fileSize - 14 - found.projectOffset;
}

// Reads exactly n bytes at offset, looping over short reads and retrying after EINTR. End of file
// or any other error gives false.
bool ReadAt(int fd, uint8_t* into, size_t n, uint64_t offset) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, into, n, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    n -= size_t(got);
    offset += uint64_t(got);
  }
  return true;
}

// Closes the descriptor when the scope ends, on every early return. It cannot be copied, so it is
// closed once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

PackageLookup FindPackage(std::span<const uint8_t> file) {
  PackageLookup found = Locate(file);
  if (!found.ok()) return found;
  const uint64_t d = StoredD(found, file.size());
  try {
    found.project.assign(file.begin() + ptrdiff_t(found.projectOffset),
                         file.begin() + ptrdiff_t(found.projectOffset + d));
  } catch (const std::bad_alloc&) {
    return Failed(PackageFailure::OutOfMemory, "Out of memory.");
  }
  return found;
}

PackageLookup ReadPackageFile(const std::string& path) {
  // Non-blocking so that a FIFO given as the file cannot stall the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return CannotOpen(path);
  struct stat st;
  // Only regular files are read; a directory or device is reported as unopenable.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return CannotOpen(path);
  const uint64_t size = uint64_t(st.st_size);

  std::array<uint8_t, kTrailerSize> tail{};
  // A file too short for a trailer skips the read and is refused by ParseTrailer on the empty
  // span.
  if (size >= kTrailerSize && !ReadAt(fd.get(), tail.data(), tail.size(), size - kTrailerSize))
    return CannotOpen(path);
  PackageLookup found = ParseTrailer(size, size >= kTrailerSize ? std::span<const uint8_t>(tail)
                                                                : std::span<const uint8_t>());
  if (!found.ok()) return found;
  const uint64_t d = StoredD(found, size);

  // The magic is checked before the D bytes are allocated.
  std::array<uint8_t, 9> magic{};
  if (!ReadAt(fd.get(), magic.data(), magic.size(), found.projectOffset + 1)) return CannotOpen(path);
  if (!Equals(magic, kMagic)) return BadOffset();
  try {
    found.project.resize(size_t(d));
  } catch (const std::bad_alloc&) {
    return Failed(PackageFailure::OutOfMemory, "Out of memory.");
  }
  if (!ReadAt(fd.get(), found.project.data(), found.project.size(), found.projectOffset))
    return CannotOpen(path);
  return found;
}

std::vector<uint8_t> AppendTrailer(std::span<const uint8_t> document, bool oneInstance,
                                   std::string_view instanceId) {
  if (instanceId.size() != kInstanceIdSize) return {};
  // D, the document size plus 49, must fit in 32 bits. A 1000-byte document gives D = 1049, stored
  // as bytes 0x19 0x04 0x00 0x00.
  if (uint64_t(document.size()) > uint64_t(UINT32_MAX) - kMarkerAndIdSize) return {};
  const uint32_t d = uint32_t(document.size() + kMarkerAndIdSize);

  std::vector<uint8_t> out;
  out.reserve(kTrailerSize);
  // Any 11 bytes other than the marker mean "many instances"; spaces read clearly.
  const std::string_view marker = oneInstance ? kOneInstance : std::string_view("           ");
  out.insert(out.end(), marker.begin(), marker.end());
  out.insert(out.end(), instanceId.begin(), instanceId.end());
  out.insert(out.end(), kStandAlone.begin(), kStandAlone.end());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(d >> shift));
  return out;
}

PackageBuild BuildPackage(std::span<const uint8_t> executable, std::span<const uint8_t> document,
                          bool oneInstance, std::string_view instanceId) {
  PackageBuild out;
  if (instanceId.size() != kInstanceIdSize) {
    out.error = "the instance id must be 38 characters";
    return out;
  }
  // The document must hold a first byte followed by the magic, where Locate will look for it.
  if (document.size() < 1 + kMagic.size() || !Equals(document.subspan(1, kMagic.size()), kMagic)) {
    out.error = "not a KSD document";
    return out;
  }
  std::vector<uint8_t> trailer = AppendTrailer(document, oneInstance, instanceId);
  if (trailer.empty()) {
    out.error = "the document is too large for a package";
    return out;
  }
  // Only a well-formed package is cut; anything else is kept whole, which is
  // harmless since the new trailer is found from the end.
  size_t keep = executable.size();
  if (const PackageLookup old = Locate(executable); old.ok()) keep = size_t(old.projectOffset);
  out.bytes.reserve(keep + document.size() + trailer.size());
  out.bytes.insert(out.bytes.end(), executable.begin(), executable.begin() + ptrdiff_t(keep));
  out.bytes.insert(out.bytes.end(), document.begin(), document.end());
  out.bytes.insert(out.bytes.end(), trailer.begin(), trailer.end());
  return out;
}

std::string FormatInstanceId(std::span<const uint8_t, 16> random) {
  std::array<uint8_t, 16> b;
  std::copy(random.begin(), random.end(), b.begin());
  // The high nibble of byte 6 becomes 4 and the top two bits of byte 8 become binary 10, the
  // version and variant of a random GUID.
  b[6] = uint8_t((b[6] & 0x0F) | 0x40);
  b[8] = uint8_t((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "{";
  for (size_t i = 0; i < b.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 hex digits; with the
    // braces that makes 38 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  out += '}';
  return out;
}

std::string NewInstanceId() {
  std::random_device device;
  std::array<uint8_t, 16> bytes;
  // Each 32-bit draw fills four bytes, lowest byte first.
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t r = device();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = uint8_t(r >> (8 * k));
  }
  return FormatInstanceId(bytes);
}

}  // namespace ksx
