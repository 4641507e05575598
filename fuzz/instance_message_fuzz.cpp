// Any bytes as a message on the instance channel: it decodes to one request, which
// encodes back to exactly these bytes, or is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/socket_instance_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const auto request = ksx::DecodeInstanceRequest(message);
  if (request && ksx::EncodeInstanceRequest(*request) != message) std::abort();
  return 0;
}
