#include "script/file_functions.h"

#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/file_access.h"

namespace ksx {
namespace {

using File = FileStream;

File OpenForScan(const std::string& path) { return StreamOf(OpenForReading(path, kMaxScannedTextBytes).fd, "rb"); }

// Calls `onByte(offset, byte, afterCr)` for every byte; `afterCr` tells whether the byte
// before it was a CR, across read blocks. Stops early when `onByte` returns false.
template <typename OnByte>
bool ScanBytes(FILE* f, OnByte onByte) {
  char block[65536];
  int64_t offset = 0;
  bool afterCr = false;
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, f);
    for (size_t i = 0; i < n; ++i, ++offset) {
      if (!onByte(offset, block[i], afterCr)) return true;
      afterCr = block[i] == '\r';
    }
    if (n < sizeof block) return !std::ferror(f);
  }
}

bool PutAll(FILE* f, std::string_view bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Copies bytes [from, to) of `in` (to < 0: up to the end) into the file `out`.
bool CopyRange(FILE* in, int out, int64_t from, int64_t to) {
  if (fseeko(in, off_t(from), SEEK_SET) != 0) return false;
  char block[65536];
  int64_t left = to < 0 ? INT64_MAX : to - from;
  while (left > 0) {
    const size_t want = size_t(std::min<int64_t>(left, int64_t(sizeof block)));
    const size_t n = std::fread(block, 1, want, in);
    if (n > 0 && !WriteAll(out, std::string_view(block, n))) return false;
    left -= int64_t(n);
    if (n < want) return !std::ferror(in);
  }
  return true;
}

}  // namespace

std::optional<int64_t> CountFileLines(const std::string& path) {
  const File f = OpenForScan(path);
  if (!f) return std::nullopt;
  int64_t lines = 1;
  ScanBytes(f.get(), [&](int64_t, char byte, bool afterCr) {
    if (byte == '\n' && afterCr) ++lines;
    return true;
  });
  return lines;
}

FileWriteResult WriteTextToFile(const std::string& path, std::string_view text, bool append, bool newline) {
  File f = StreamOf(OpenForWriting(path, append ? WriteMode::Append : WriteMode::Truncate), append ? "ab" : "wb");
  if (!f) return FileWriteResult::CannotCreate;
  bool ok = true;
  if (append && newline) {
    fseeko(f.get(), 0, SEEK_END);
    if (ftello(f.get()) > 0) ok = PutAll(f.get(), "\r\n");
  }
  ok = ok && PutAll(f.get(), text);
  ok = std::fclose(f.release()) == 0 && ok;
  return ok ? FileWriteResult::Ok : FileWriteResult::WriteFailed;
}

LineWriteResult WriteTextAtLine(const std::string& path, std::string_view text, double line, bool replace) {
  const File in = OpenForScan(path);
  if (!in) return LineWriteResult::CannotRead;
  if (!(line >= 1) || line != std::floor(line) || line > 9e18) return LineWriteResult::NoSuchLine;
  const int64_t wanted = int64_t(line);

  // start: first byte of the line; end: the CR that ends it, or -1 for the end of file.
  int64_t current = 1;
  int64_t start = wanted == 1 ? 0 : -1;
  int64_t end = -1;
  int64_t size = 0;
  const bool read = ScanBytes(in.get(), [&](int64_t offset, char byte, bool afterCr) {
    size = offset + 1;
    if (byte != '\n' || !afterCr) return true;
    if (current == wanted) {
      end = offset - 1;
      return false;
    }
    if (++current == wanted) start = offset + 1;
    return true;
  });
  if (!read) return LineWriteResult::CannotRead;
  if (end < 0) {
    fseeko(in.get(), 0, SEEK_END);
    size = ftello(in.get());
  }
  // The empty rest after a final CR LF is no line.
  if (start < 0 || (wanted > 1 && start >= size && end < 0)) return LineWriteResult::NoSuchLine;

  ReplacementFile out(path);
  if (!out) return LineWriteResult::CannotCreateTemporary;
  bool ok = CopyRange(in.get(), out.fd(), 0, start) && WriteAll(out.fd(), text);
  if (replace) {
    if (end >= 0) ok = ok && CopyRange(in.get(), out.fd(), end, -1);
  } else {
    ok = ok && WriteAll(out.fd(), "\r\n") && CopyRange(in.get(), out.fd(), start, -1);
  }
  return ok && out.commit() ? LineWriteResult::Ok : LineWriteResult::WriteFailed;
}

LineReadResult ReadLinesFromFile(const std::string& path, int64_t first, int64_t count, size_t maxLength,
                                 std::string& out) {
  out.clear();
  const File f = OpenForScan(path);
  if (!f) return LineReadResult::CannotOpen;
  if (count == -1) {
    first = std::max<int64_t>(first, 1);
    count = INT64_MAX;
  }
  if (first < 1 || count < 1) return LineReadResult::Ok;
  const int64_t last = count > INT64_MAX - first ? INT64_MAX : first + count - 1;

  // Bytes of the wanted lines are kept, CR LF included; the pair that ends the last
  // wanted line stops the scan and its CR is dropped again.
  int64_t current = 1;
  bool tooLong = false;
  ScanBytes(f.get(), [&](int64_t, char byte, bool afterCr) {
    if (byte == '\n' && afterCr) {
      if (current == last) {
        if (current >= first) out.pop_back();
        return false;
      }
      ++current;
      if (current == first) return true;
    }
    if (current < first) return true;
    if (out.size() >= maxLength) {
      tooLong = true;
      return false;
    }
    out += byte;
    return true;
  });
  if (tooLong) {
    out.clear();
    return LineReadResult::TooLong;
  }
  return LineReadResult::Ok;
}

}  // namespace ksx
