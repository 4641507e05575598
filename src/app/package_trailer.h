#pragma once
// A stand-alone package is any file (normally the player itself) with a document
// appended and a 63-byte trailer after it. Only positions measured from the end of
// the file are used, so whatever precedes the document is never looked at.
//
// Trailer, from the end of the file:
//   -63  11 bytes  "ONEINSTANCE" when only one player may run this package
//   -52  38 bytes  instance id, a registry-form GUID, no terminator
//   -14  10 bytes  "STANDALONE"
//    -4   4 bytes  D, u32 LE: bytes from the document's start to "STANDALONE"
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

inline constexpr size_t kTrailerSize = 63;
inline constexpr size_t kInstanceIdSize = 38;

enum class PackageFailure {
  None,
  CannotOpen,   // the file cannot be opened or read
  NoTrailer,    // "STANDALONE" missing
  BadOffset,    // D does not point at a document
  OutOfMemory,  // the D bytes cannot be held
};

struct PackageLookup {
  PackageFailure failure = PackageFailure::None;
  std::string message;  // the text shown to the user when failure != None

  bool oneInstance = false;
  std::string instanceId;  // the 38 stored characters
  // The D bytes from the document's start: the document, then marker and id,
  // which the reader never reaches.
  std::vector<uint8_t> project;
  uint64_t projectOffset = 0;  // where the document starts in the file

  bool ok() const { return failure == PackageFailure::None; }
};

// Finds the appended document in a package held in memory.
PackageLookup FindPackage(std::span<const uint8_t> file);

// Same for a file: reads only the trailer and then the D bytes.
PackageLookup ReadPackageFile(const std::string& path);

// The 63 bytes that follow `document` in a package. Empty when the id is not
// 38 characters or the document is too large for D.
std::vector<uint8_t> AppendTrailer(std::span<const uint8_t> document, bool oneInstance,
                                   std::string_view instanceId);

struct PackageBuild {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

// The executable with `document` and its trailer appended. A document already
// appended to the executable is cut off first, so packing twice replaces it.
PackageBuild BuildPackage(std::span<const uint8_t> executable, std::span<const uint8_t> document,
                          bool oneInstance, std::string_view instanceId);

// Registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex, from 16
// random bytes; version and variant bits are set as for a random GUID.
std::string FormatInstanceId(std::span<const uint8_t, 16> random);
// A fresh id from the system's random source.
std::string NewInstanceId();

}  // namespace ksx
