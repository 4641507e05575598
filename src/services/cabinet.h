#pragma once
// Cabinet files: listed and extracted into a folder the caller chooses. Stored names
// must stay inside that folder; files are written under a temporary name beside their
// place, never through a link, and take the stored date and read-only attribute. INF
// scripts among them are read and reported, never run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/cabinet_errors.h"
#include "services/inf_script.h"

namespace ksx {

// The stored attribute bits an extracted file keeps (read-only, hidden, system, archive).
inline constexpr uint16_t kCabinetAttributeMask = 0x01 | 0x02 | 0x04 | 0x20;
inline constexpr uint16_t kCabinetReadOnly = 0x01;

struct CabinetEntry {
  std::string name;  // as stored (UTF-8), either slash
  uint64_t size = 0;
  int32_t year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;  // local time
  uint16_t attributes = 0;  // masked with kCabinetAttributeMask
};

struct CabinetListing {
  CabinetError error = CabinetError::None;
  std::string diagnostic;  // the message that explains `error`
  std::vector<CabinetEntry> entries;
};

CabinetListing ListCabinet(const std::string& path);

struct CabinetNotice {
  CabinetNotification kind = CabinetNotification::CabinetInfo;
  const CabinetEntry* entry = nullptr;  // null for CabinetInfo
  std::string target;                   // the file's path in the folder
};

enum class NoticeReply { Continue, Skip, Abort };
using CabinetObserver = std::function<NoticeReply(const CabinetNotice&)>;

struct CabinetExtraction {
  CabinetError error = CabinetError::None;
  std::string diagnostic;          // "FDICopy() failed: code 4 [Corrupt cabinet]", ...
  std::string detail;              // which file and why, when known
  std::vector<std::string> files;  // written, in cabinet order
  // The last INF script this extraction wrote (none from earlier extractions), and
  // what it holds.
  std::string infPath;
  std::optional<InfScript> inf;
  bool ok() const { return error == CabinetError::None; }
};

// Extracts every file into `folder` (made when missing). A cabinet holding an unsafe
// name is refused before anything is written. The observer hears of each file before
// it is written (Skip leaves it out, Abort ends with UserAbort) and after.
CabinetExtraction ExtractCabinet(const std::string& cabinetPath, const std::string& folder,
                                 const CabinetObserver& observer = {});

}  // namespace ksx
