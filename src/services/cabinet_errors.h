#pragma once
// The error codes and notifications of cabinet extraction, numbered as the installer
// programs of the cabinet's home platform number them, so diagnostics read the same.
#include <cstdint>
#include <string_view>

namespace ksx {

enum class CabinetError : int32_t {
  None = 0,
  CabinetNotFound = 1,
  NotACabinet = 2,
  UnknownCabinetVersion = 3,
  CorruptCabinet = 4,
  AllocFail = 5,
  BadCompressionType = 6,
  DecompressFail = 7,
  TargetFile = 8,
  ReserveMismatch = 9,
  WrongCabinet = 10,
  UserAbort = 11,
};

// "No error", "Cabinet not found", ...; "Unknown error" for any other code.
std::string_view CabinetErrorName(int32_t code);
inline std::string_view CabinetErrorName(CabinetError code) { return CabinetErrorName(int32_t(code)); }

enum class CabinetNotification : int32_t {
  CabinetInfo = 0,    // once, before the first file
  PartialFile = 1,    // a file that starts in an earlier cabinet of a set: not extracted
  CopyFile = 2,       // a file is about to be written
  CloseFileInfo = 3,  // a file was written, its date and attributes applied
  NextCabinet = 4,    // the data goes on in another cabinet of the set
  Enumerate = 5,
};

}  // namespace ksx
