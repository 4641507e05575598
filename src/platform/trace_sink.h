#pragma once
// Observable events of a run (pages, message boxes, launches, media commands, ...).
// Headless runs write them as a trace; a windowed run discards them.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <variant>

namespace ksx {

struct TraceField {
  std::string_view name;
  std::variant<int64_t, std::string_view> value;  // texts are Windows-1252
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void recordFields(std::string_view event, std::span<const TraceField> fields) = 0;
  void record(std::string_view event, std::initializer_list<TraceField> fields = {}) {
    recordFields(event, std::span<const TraceField>(fields.begin(), fields.size()));
  }
};

// The sink of windowed runs.
class NullTraceSink final : public TraceSink {
 public:
  void recordFields(std::string_view, std::span<const TraceField>) override {}
};

}  // namespace ksx
