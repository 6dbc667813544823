// libFuzzer entry, built once per harness of fuzz/harnesses with VELTO_HARNESS naming it: every
// input goes through that harness's check (checks.h); a broken property throws out of here,
// which the fuzzer reports as a crash and keeps the input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks.h"

namespace {

constexpr const velto::fuzz::Harness* kHarness = velto::fuzz::FindHarness(VELTO_HARNESS);
static_assert(kHarness != nullptr, "fuzz/harnesses names a harness that checks.h lacks");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kHarness->check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
