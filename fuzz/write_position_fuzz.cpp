// libFuzzer entry: every input goes through CheckWritePosition (checks.h); a broken property throws
// out of here, which the fuzzer reports as a crash and keeps the input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velto::fuzz::CheckWritePosition(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
