/*
 * Lists and extracts cabinet archives by driving libmspack through its own mspack_system, whose
 * callbacks read the cabinet by path and send every write to one descriptor prepared per file.
 * OpenedCabinet checks the file itself (a regular file, the signature, a version byte) before
 * handing it to libmspack. It then refuses folders with an unsupported compression method;
 * ListCabinet and ExtractCabinet both start from it. ExtractCabinet checks every stored name
 * first. For each file it then walks the folders with descriptors that refuse links, writes a
 * temporary file, applies the date and mode, and renames the file into place, telling the observer
 * before and after.
 */
#include "services/cabinet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

extern "C" {
#include <mspack.h>
}

#include "services/cabinet_names.h"

namespace ksx {
namespace {

// A descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  // A self-move does nothing; otherwise the old descriptor is closed first, and the source is left
  // at -1 so only one owner ever closes it.
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// libmspack reads the cabinet by name and writes every file through "open for
// writing": the writes go to the one output file we prepared, so the library never
// names a path of its own.
struct CabFile {
  // Owned only when output is false: Close closes and deletes input records, but leaves the output
  // record and its descriptor to the caller of extract.
  int fd = -1;
  bool output = false;
};

struct System {
  mspack_system base{};
  // Set only for the duration of OpenedCabinet::extract; while it is null, a write-mode open
  // returns null and so fails.
  CabFile* output = nullptr;
};

// Every write-mode open returns the shared output record, whatever filename libmspack passes, so
// data lands in the descriptor the caller prepared. Each read-mode open gets a fresh record that
// owns a new descriptor.
mspack_file* Open(mspack_system* self, const char* filename, int mode) {
  auto* system = reinterpret_cast<System*>(self);
  if (mode == MSPACK_SYS_OPEN_WRITE) return reinterpret_cast<mspack_file*>(system->output);
  if (mode != MSPACK_SYS_OPEN_READ) return nullptr;
  const int fd = ::open(filename, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return reinterpret_cast<mspack_file*>(new CabFile{fd, false});
}

void Close(mspack_file* file) {
  auto* f = reinterpret_cast<CabFile*>(file);
  if (!f || f->output) return;
  ::close(f->fd);
  delete f;
}

// Loops until `bytes` are read, retrying on EINTR, so a short count means end of file; any other
// read error gives -1.
int Read(mspack_file* file, void* buffer, int bytes) {
  auto* f = reinterpret_cast<CabFile*>(file);
  int done = 0;
  while (done < bytes) {
    const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, size_t(bytes - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += int(n);
  }
  return done;
}

// Partial writes are continued and EINTR retried; on failure -1 is returned and the bytes already
// written stay in the file.
int Write(mspack_file* file, void* buffer, int bytes) {
  auto* f = reinterpret_cast<CabFile*>(file);
  int done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, size_t(bytes - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;  // a full disk ends the file here
    done += int(n);
  }
  return done;
}

int Seek(mspack_file* file, off_t offset, int mode) {
  // libmspack's seek modes 0, 1 and 2 (start, current, end) index this table; any other mode is
  // refused.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (mode < 0 || mode > 2) return -1;
  return ::lseek(reinterpret_cast<CabFile*>(file)->fd, offset, kWhence[mode]) < 0 ? -1 : 0;
}

off_t Tell(mspack_file* file) { return ::lseek(reinterpret_cast<CabFile*>(file)->fd, 0, SEEK_CUR); }
// Library messages are dropped; failures reach callers only through return codes.
void Message(mspack_file*, const char*, ...) {}
void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
// libmspack's copy takes the source first, so the arguments are swapped for memmove, which also
// allows overlapping ranges.
void Copy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

// Any code not listed is reported as CorruptCabinet.
CabinetError FromMspack(int code) {
  switch (code) {
    case MSPACK_ERR_OK: return CabinetError::None;
    case MSPACK_ERR_OPEN: return CabinetError::CabinetNotFound;
    case MSPACK_ERR_SIGNATURE: return CabinetError::NotACabinet;
    case MSPACK_ERR_NOMEMORY: return CabinetError::AllocFail;
    case MSPACK_ERR_DECRUNCH: return CabinetError::DecompressFail;
    case MSPACK_ERR_WRITE: return CabinetError::TargetFile;
    default: return CabinetError::CorruptCabinet;
  }
}

// For example, ("FDICreate()", AllocFail) gives "FDICreate() failed: code 5 [Memory allocation
// failed]".
std::string Diagnostic(const char* call, CabinetError error) {
  return std::string(call) + " failed: code " + std::to_string(int32_t(error)) + " [" +
         std::string(CabinetErrorName(error)) + "]";
}

// A null stored name becomes empty, which SafeCabinetPath later refuses; attribute bits outside
// kCabinetAttributeMask are dropped.
CabinetEntry EntryOf(const mscabd_file& f) {
  CabinetEntry e;
  e.name = f.filename ? f.filename : "";
  e.size = f.length;
  e.year = f.date_y;
  e.month = f.date_m;
  e.day = f.date_d;
  e.hour = f.time_h;
  e.minute = f.time_m;
  e.second = f.time_s;
  e.attributes = uint16_t(f.attribs & kCabinetAttributeMask);
  return e;
}

// One cabinet opened through libmspack, after our own checks of the file and header.
class OpenedCabinet {
 public:
  // The checks run in order, and the first failure records its error and diagnostic and stops,
  // leaving later members null. files() then yields nothing, and the destructor frees only what
  // was created. The probe descriptor closes when the constructor ends, because libmspack opens
  // the path again through Open.
  explicit OpenedCabinet(const std::string& path) {
    system_.base = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
    // Not blocking: a pipe or a device named as a cabinet is refused, not waited on.
    Fd probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st{};
    if (!probe || fstat(probe.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      fail(CabinetError::CabinetNotFound, "Unable to open '" + path + "' for input");
      return;
    }
    // Fewer than 26 bytes at offset 0, or no "MSCF" at their start, means NotACabinet; byte 25
    // must then be 1, or the version is reported unknown.
    uint8_t head[26] = {};
    if (pread(probe.get(), head, sizeof head, 0) != ssize_t(sizeof head) || std::memcmp(head, "MSCF", 4) != 0) {
      fail(CabinetError::NotACabinet, "FDIIsCabinet() failed: '" + path + "' is not a cabinet");
      return;
    }
    if (head[25] != 1) {
      fail(CabinetError::UnknownCabinetVersion, Diagnostic("FDIIsCabinet()", CabinetError::UnknownCabinetVersion));
      return;
    }
    decompressor_ = mspack_create_cab_decompressor(&system_.base);
    if (!decompressor_) {
      fail(CabinetError::AllocFail, Diagnostic("FDICreate()", CabinetError::AllocFail));
      return;
    }
    // A 4 KB input buffer (the default) costs a read every few blocks.
    decompressor_->set_param(decompressor_, MSCABD_PARAM_DECOMPBUF, 1 << 16);
    cabinet_ = decompressor_->open(decompressor_, path.c_str());
    if (!cabinet_) {
      // A signature failure inside libmspack gets the same wording as the check above; other
      // errors take the numbered form.
      const CabinetError e = FromMspack(decompressor_->last_error(decompressor_));
      fail(e, e == CabinetError::NotACabinet ? "FDIIsCabinet() failed: '" + path + "' is not a cabinet"
                                             : Diagnostic("FDICopy()", e));
      return;
    }
    // Every folder is checked before anything is extracted, so one folder whose method value is
    // above MSCAB_COMP_LZX fails the whole cabinet.
    for (const mscabd_folder* f = cabinet_->folders; f; f = f->next) {
      if (MSCABD_COMP_METHOD(f->comp_type) > MSCAB_COMP_LZX) {
        fail(CabinetError::BadCompressionType, Diagnostic("FDICopy()", CabinetError::BadCompressionType));
        return;
      }
    }
  }
  // The cabinet is closed through the decompressor before the decompressor itself is destroyed.
  ~OpenedCabinet() {
    if (cabinet_) decompressor_->close(decompressor_, cabinet_);
    if (decompressor_) mspack_destroy_cab_decompressor(decompressor_);
  }
  // Not copyable: system_.base is handed to libmspack by address, and each handle must be freed
  // once.
  OpenedCabinet(const OpenedCabinet&) = delete;
  OpenedCabinet& operator=(const OpenedCabinet&) = delete;

  CabinetError error() const { return error_; }
  const std::string& diagnostic() const { return diagnostic_; }
  const mscabd_file* files() const { return cabinet_ ? cabinet_->files : nullptr; }

  // Writes one stored file's data to `fd`.
  CabinetError extract(const mscabd_file& file, int fd) {
    // The output record lives on this stack frame, and system_.output is cleared after the call,
    // so the pointer never outlives it. The empty filename passed below is never used, because
    // Open's write branch ignores names. An open failure during extraction is reported as
    // TargetFile rather than CabinetNotFound.
    CabFile output{fd, true};
    system_.output = &output;
    const int result = decompressor_->extract(decompressor_, const_cast<mscabd_file*>(&file), "");
    system_.output = nullptr;
    return result == MSPACK_ERR_OPEN ? CabinetError::TargetFile : FromMspack(result);
  }

 private:
  void fail(CabinetError error, std::string diagnostic) {
    error_ = error;
    diagnostic_ = std::move(diagnostic);
  }

  System system_;
  mscab_decompressor* decompressor_ = nullptr;
  mscabd_cabinet* cabinet_ = nullptr;
  CabinetError error_ = CabinetError::None;
  std::string diagnostic_;
};

// Opens (making it when missing) the folder `name` inside `parent`, never through a link.
Fd SubFolder(int parent, const std::string& name) {
  // An existing entry is accepted; openat then refuses it if it is a link (O_NOFOLLOW) or not a
  // folder (O_DIRECTORY), giving an empty Fd.
  if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return Fd();
  return Fd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The stored time is read as local time, with tm_isdst -1 letting mktime choose daylight saving;
// stored month 1 becomes tm_mon 0. A time mktime can't represent leaves the file's times as they
// are; otherwise access and modification times both get it.
void ApplyDateAndAttributes(int fd, const CabinetEntry& e) {
  std::tm local{};
  local.tm_year = e.year - 1900;
  local.tm_mon = e.month - 1;
  local.tm_mday = e.day;
  local.tm_hour = e.hour;
  local.tm_min = e.minute;
  local.tm_sec = e.second;
  local.tm_isdst = -1;
  const time_t when = std::mktime(&local);
  if (when != time_t(-1)) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    futimens(fd, times);
  }
  // Read-only is the one stored attribute a Linux file can carry; nothing is made
  // executable.
  fchmod(fd, e.attributes & kCabinetReadOnly ? 0444 : 0644);
}

// The pid and a per-process counter keep names apart; the O_EXCL open still refuses any name
// already present.
std::string TempName() {
  static std::atomic<uint32_t> counter{0};
  return ".ksx-cab-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// On an open error the listing carries the error and its diagnostic with no entries, since files()
// is then null.
CabinetListing ListCabinet(const std::string& path) {
  CabinetListing listing;
  OpenedCabinet cabinet(path);
  listing.error = cabinet.error();
  listing.diagnostic = cabinet.diagnostic();
  for (const mscabd_file* f = cabinet.files(); f; f = f->next) listing.entries.push_back(EntryOf(*f));
  return listing;
}

CabinetExtraction ExtractCabinet(const std::string& cabinetPath, const std::string& folder,
                                 const CabinetObserver& observer) {
  CabinetExtraction result;
  // Every failure after opening uses the FDICopy() form of diagnostic, whatever the step; the
  // specifics go into detail.
  auto fail = [&result](CabinetError error, std::string detail) {
    result.error = error;
    result.diagnostic = Diagnostic("FDICopy()", error);
    result.detail = std::move(detail);
    return std::move(result);
  };
  OpenedCabinet cabinet(cabinetPath);
  if (cabinet.error() != CabinetError::None) {
    result.error = cabinet.error();
    result.diagnostic = cabinet.diagnostic();
    return result;
  }

  struct Planned {
    const mscabd_file* file;
    CabinetEntry entry;
    std::vector<std::string> parts;
  };
  std::vector<Planned> plan;
  // All names are checked before any folder is made or file written, so one unsafe name refuses
  // the whole cabinet.
  for (const mscabd_file* f = cabinet.files(); f; f = f->next) {
    Planned p{f, EntryOf(*f), {}};
    std::string why;
    std::optional<std::vector<std::string>> parts = SafeCabinetPath(p.entry.name, &why);
    if (!parts) return fail(CabinetError::TargetFile, "refused '" + p.entry.name + "': " + why);
    p.parts = std::move(*parts);
    plan.push_back(std::move(p));
  }

  std::error_code ec;
  // The error is ignored here, because the open just below reports a folder that still can't be
  // used.
  std::filesystem::create_directories(folder, ec);
  const Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return fail(CabinetError::TargetFile, "cannot open the folder " + folder + ": " + std::strerror(errno));
  const std::filesystem::path base(folder);

  // Without an observer, every notice is answered Continue.
  auto tell = [&observer](CabinetNotification kind, const CabinetEntry* entry, const std::string& target) {
    return observer ? observer({kind, entry, target}) : NoticeReply::Continue;
  };
  if (tell(CabinetNotification::CabinetInfo, nullptr, folder) == NoticeReply::Abort) {
    return fail(CabinetError::UserAbort, "");
  }
  for (const Planned& p : plan) {
    std::filesystem::path target = base;
    for (const std::string& part : p.parts) target /= part;
    const NoticeReply reply = tell(CabinetNotification::CopyFile, &p.entry, target.string());
    if (reply == NoticeReply::Abort) return fail(CabinetError::UserAbort, p.entry.name);
    if (reply == NoticeReply::Skip) continue;

    // Each file walks from its own duplicate of the root, so the reassignments below close only
    // the intermediate folders, and root stays open for the next file.
    Fd dir(fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
    // Only the folder parts are walked, because the last part is the name given at the rename; for
    // "a/b/c.txt" the walk opens a, then b.
    for (size_t i = 0; i + 1 < p.parts.size() && dir; ++i) dir = SubFolder(dir.get(), p.parts[i]);
    if (!dir) return fail(CabinetError::TargetFile, target.string() + ": a folder on the way is a link or not a folder");
    const std::string temp = TempName();
    // The temporary file starts at 0600 and gets its final mode only after its data is written; an
    // existing entry or link with its name makes the open fail.
    Fd out(openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return fail(CabinetError::TargetFile, target.string() + ": " + std::strerror(errno));
    CabinetError error = cabinet.extract(*p.file, out.get());
    if (error == CabinetError::None) {
      ApplyDateAndAttributes(out.get(), p.entry);
      // Renaming replaces whatever had the name (a link included) without writing through it.
      if (renameat(dir.get(), temp.c_str(), dir.get(), p.parts.back().c_str()) != 0) error = CabinetError::TargetFile;
    }
    if (error != CabinetError::None) {
      // errno is read before unlinkat can change it; only TargetFile failures come from a system
      // call.
      const std::string why = error == CabinetError::TargetFile ? std::strerror(errno) : "";
      unlinkat(dir.get(), temp.c_str(), 0);
      return fail(error, target.string() + (why.empty() ? "" : ": " + why));
    }
    // The file is closed before CloseFileInfo is sent, and the reply to that notice is ignored.
    out.reset();
    result.files.push_back(target.string());
    if (IsInfName(p.entry.name)) result.infPath = target.string();
    tell(CabinetNotification::CloseFileInfo, &p.entry, target.string());
  }
  // The INF script is read only after every file is in place, and only when one was written.
  if (!result.infPath.empty()) result.inf = ReadInfFile(result.infPath);
  return result;
}

}  // namespace ksx
