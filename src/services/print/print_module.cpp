// The entry table of libksx_print.so: PDF pages drawn with cairo, delivered to CUPS
// queues or to files.
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "services/print/pdf_job.h"

namespace ksx {
namespace {

// A file written under a temporary name beside its place, renamed when complete.
class FileOutput final : public PdfOutput {
 public:
  // Makes a hidden file in the target's folder. For "out/a.pdf" the template is
  // "out/.a.pdf.XXXXXX", and a bare "a.pdf" uses ".". mkostemp rewrites the X's in place, which is
  // why the template is a mutable string passed through data(). On failure the reason goes to
  // error and the result is null.
  static std::unique_ptr<FileOutput> Open(const std::string& path, std::string* error) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // O_CLOEXEC keeps the descriptor out of any program this process later execs.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<FileOutput>(new FileOutput(path, std::move(temp), fd));
  }
  // An output that was never finished removes its temporary file here. After a successful finish,
  // fd_ is -1 and temp_ is empty, so this does nothing.
  ~FileOutput() override { abort(); }

  // ::write may take fewer bytes than asked, so this loops until all are written. EINTR is
  // retried, and a zero or failed write returns false.
  bool write(const unsigned char* data, unsigned int length) override {
    while (length > 0) {
      const ssize_t n = ::write(fd_, data, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n, length -= unsigned(n);
    }
    return true;
  }
  bool finish(std::string* error) override {
    // mkostemp creates the file 0600; it is widened before the rename makes it visible under its
    // real name.
    fchmod(fd_, 0644);
    // close comes first so that errors reported at close count as failure. The rename runs only if
    // close succeeded, and it replaces any file already at path in one step.
    const bool ok = ::close(fd_) == 0 && std::rename(temp_.c_str(), path_.c_str()) == 0;
    // fd_ is cleared even on failure, so a later abort does not close it twice. temp_ is kept when
    // not ok, so abort or the destructor still unlinks the partial file.
    fd_ = -1;
    if (!ok && error) *error = "cannot write " + path_ + ": " + std::strerror(errno);
    if (ok) temp_.clear();
    return ok;
  }
  void abort() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  FileOutput(std::string path, std::string temp, int fd) : path_(std::move(path)), temp_(std::move(temp)), fd_(fd) {}
  std::string path_, temp_;
  int fd_;
};

// A CUPS job fed as the PDF is written, on a connection of its own to the scheduler
// so that an abort can drop the document and cancel the job.
class CupsOutput final : public PdfOutput {
 public:
  // Each step depends on the one before: look up the queue, open a connection of its own, create
  // the job, start one PDF document. On any failure `out` is destroyed; its destructor closes the
  // connection, cancels a created job and frees info and dest.
  static std::unique_ptr<CupsOutput> Start(const std::string& printer, const std::string& title, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<CupsOutput> {
      if (error) *error = std::move(why);
      return nullptr;
    };
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) return fail("no printer named " + printer);
    // From here `out` owns dest, so later failures free it through the destructor.
    std::unique_ptr<CupsOutput> out(new CupsOutput(dest));
    // Blocking connection with a 30000 ms timeout, to the same server and port the default
    // connection uses.
    out->http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!out->http_) return fail("cannot reach the printer " + printer + ": " + cupsLastErrorString());
    out->info_ = cupsCopyDestInfo(out->http_, dest);
    if (!out->info_) return fail("cannot reach the printer " + printer + ": " + cupsLastErrorString());
    const char* name = title.empty() ? nullptr : title.c_str();
    // IPP statuses above IPP_STATUS_OK_CONFLICTING are errors; on success job_ holds the new job
    // id.
    if (cupsCreateDestJob(out->http_, dest, out->info_, &out->job_, name, 0, nullptr) > IPP_STATUS_OK_CONFLICTING) {
      return fail("the printer " + printer + " refused the job: " + cupsLastErrorString());
    }
    // The final 1 marks this as the last document, so the job holds exactly this PDF; CONTINUE
    // means data can now be streamed.
    if (cupsStartDestDocument(out->http_, dest, out->info_, out->job_, name, CUPS_FORMAT_PDF, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE) {
      return fail("the printer " + printer + " refused the document: " + cupsLastErrorString());
    }
    return out;
  }
  // abort runs first so the connection is closed and an unfinished job cancelled before info and
  // dest are freed.
  ~CupsOutput() override {
    abort();
    if (info_) cupsFreeDestInfo(info_);
    cupsFreeDests(1, dest_);
  }

  // Streams each chunk on the job's connection; any status but CONTINUE is a failure.
  bool write(const unsigned char* data, unsigned int length) override {
    return cupsWriteRequestData(http_, reinterpret_cast<const char*>(data), length) == HTTP_STATUS_CONTINUE;
  }
  bool finish(std::string* error) override {
    // Success clears job_ so the later abort does not cancel a delivered job; the connection is
    // still closed there.
    const bool ok = cupsFinishDestDocument(http_, dest_, info_) <= IPP_STATUS_OK_CONFLICTING;
    if (!ok && error) *error = std::string("the printer did not take the document: ") + cupsLastErrorString();
    if (ok) job_ = 0;
    return ok;
  }
  void abort() override {
    if (http_) httpClose(http_);  // drops a document still being sent
    http_ = nullptr;
    // The job's own connection is already closed, so the cancel goes over the default connection.
    if (job_ > 0) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, job_);
    job_ = 0;
  }

 private:
  explicit CupsOutput(cups_dest_t* dest) : dest_(dest) {}
  cups_dest_t* dest_;
  http_t* http_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  int job_ = 0;
};

// Instances are skipped so each queue appears once by name, and the default is moved to the front.
// Names are copied before the CUPS array is freed. error is set whenever the list ends up empty,
// including when CUPS answers with no queues.
std::vector<PrintDestination> Destinations(std::string* error) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrintDestination> list;
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;
    PrintDestination d{dests[i].name, dests[i].is_default != 0};
    if (d.isDefault) {
      list.insert(list.begin(), std::move(d));
    } else {
      list.push_back(std::move(d));
    }
  }
  cupsFreeDests(count, dests);
  if (list.empty() && error) *error = std::string("no printers: ") + cupsLastErrorString();
  return list;
}

std::unique_ptr<PrintJob> StartJob(const PrintTarget& target, const std::string& title, const PaperSpec& paper,
                                   std::string* error) {
  std::unique_ptr<PdfOutput> output;
  // A non-empty file name wins over any printer name, and the title reaches only CUPS.
  if (!target.file.empty()) {
    output = FileOutput::Open(target.file, error);
  } else {
    output = CupsOutput::Start(target.printer, title, error);
  }
  // error was already filled by Open or Start.
  if (!output) return nullptr;
  return std::make_unique<PdfJob>(std::move(output), paper);
}

// Field order matches PrintModule: destinations, then startJob.
const PrintModule kTable{Destinations, StartJob};

}  // namespace
}  // namespace ksx

// Exported unmangled with default visibility so the table can be looked up by this name; it hands
// out the address of the static table.
extern "C" __attribute__((visibility("default"))) const void* ksx_module_print() { return &ksx::kTable; }
