#pragma once
// The trace of a headless run: one JSON object a line, "t" (virtual ms) first, then
// "ev", then the event's fields; texts converted to UTF-8.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/trace_sink.h"

namespace ksx {

// One trace line without its line end.
std::string FormatTraceLine(int64_t timeMs, std::string_view event, std::span<const TraceField> fields);
// `text` (Windows-1252) as a JSON string literal.
std::string JsonQuote(std::string_view ansi);

class TraceWriter final : public TraceSink {
 public:
  // `now` gives the virtual time of each event.
  explicit TraceWriter(std::function<int64_t()> now) : now_(std::move(now)) {}
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Starts writing to `path` (replacing it); false when it cannot be created. Without
  // a file, events are discarded.
  bool open(const std::string& path);
  // False once a write failed.
  bool good() const { return good_; }

  void recordFields(std::string_view event, std::span<const TraceField> fields) override;

 private:
  std::function<int64_t()> now_;
  std::FILE* file_ = nullptr;
  bool good_ = true;
};

}  // namespace ksx
