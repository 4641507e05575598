#pragma once
// What every part of the document reader shares while one document is read.
#include <string>

#include "base/byte_reader.h"
#include "document/document_reader.h"

namespace ksx {

class ReadContext {
 public:
  ReadContext(ByteReader& in, const ReadOptions& options, ReadOutcome& outcome, int32_t version)
      : in(in), options(options), outcome(outcome), version(version) {}

  ByteReader& in;
  const ReadOptions& options;
  ReadOutcome& outcome;
  int32_t version;

  // A message box for the user.
  void message(const std::string& text) {
    outcome.messages.push_back(text);
    if (options.message) options.message(text);
  }
  // Ends the document read here: the stream ran out, or a refused block left the
  // position unknown.
  void stop() {
    outcome.truncated = true;
    in.fail();
  }
  // Whether reading must end (the stream failed or was stopped).
  bool stopped() const { return !in.ok(); }
  bool keepStored() const { return options.keepStored; }
};

}  // namespace ksx
