#include "heap_bytes.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_FUZZ_ASAN 1
#endif

#ifdef VELTO_FUZZ_ASAN
// From the sanitizer runtime (its header ships with clang only, not with GCC).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace velto::fuzz {

std::size_t HeapBytesInUse() {
#ifdef VELTO_FUZZ_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace velto::fuzz
