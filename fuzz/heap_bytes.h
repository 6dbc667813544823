#pragma once
// The bytes the process holds on its heap right now, to bound what reading a listing keeps.

#include <cstddef>

namespace velto::fuzz {

// Live heap bytes: the sanitizer allocator's count under AddressSanitizer, glibc's otherwise.
std::size_t HeapBytesInUse();

}  // namespace velto::fuzz
