#pragma once
// The script's file functions on paths of this machine. Lines end with CR LF; the last
// line may end at the end of the file instead. Only regular files are read or
// written, never more than kMaxScannedTextBytes of one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

// 1 plus the number of CR LF pairs; none when the file cannot be opened.
std::optional<int64_t> CountFileLines(const std::string& path);

enum class FileWriteResult { Ok, CannotCreate, WriteFailed };
// Writes `text`, or appends it (after a CR LF when `newline` and the file is not empty).
FileWriteResult WriteTextToFile(const std::string& path, std::string_view text, bool append, bool newline);

enum class LineWriteResult { Ok, CannotRead, NoSuchLine, CannotCreateTemporary, WriteFailed };
// Puts `text` at 1-based `line`: in place of that line's content when `replace`, else as
// a new line before it. The file is rewritten through a new file of an unpredictable
// name beside it and a rename, so it is whole at every moment. A line that is not there (below 1, not whole, past the
// last, or the empty rest after a final CR LF) leaves the file alone.
LineWriteResult WriteTextAtLine(const std::string& path, std::string_view text, double line, bool replace);

enum class LineReadResult { Ok, CannotOpen, TooLong };
// Lines first .. first + count - 1 joined by their CR LF, without a final line break;
// count -1 takes every line from `first` (raised to 1). Fewer lines give what is
// there; `first` below 1 gives nothing. Results longer than `maxLength` are refused.
LineReadResult ReadLinesFromFile(const std::string& path, int64_t first, int64_t count, size_t maxLength,
                                 std::string& out);

}  // namespace ksx
