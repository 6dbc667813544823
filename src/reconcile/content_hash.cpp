/*
 * Feeds pieces into one XXH3 state for a 128-bit hash, while the static functions hash a single
 * piece in one call and leave that state alone.
 */
#include "reconcile/content_hash.h"

#define XXH_STATIC_LINKING_ONLY  // the state's layout, so that it needs no allocation of its own
#include <xxhash.h>

namespace velto {

struct ContentHash::State {
  XXH3_state_t xxh3;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
  Reset();
}

// Defaulted here because unique_ptr can delete State only where the type is complete.
ContentHash::~ContentHash() = default;

void ContentHash::Reset() {
  XXH3_128bits_reset(&state_->xxh3);
}

void ContentHash::Add(std::span<const char> bytes) {
  XXH3_128bits_update(&state_->xxh3, bytes.data(), bytes.size());
}

// The digest does not alter the state, so more bytes may follow.
WholeHash ContentHash::Value() const {
  const XXH128_hash_t hash = XXH3_128bits_digest(&state_->xxh3);
  return {hash.low64, hash.high64};
}

WholeHash ContentHash::WholeOf(std::span<const char> bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  return {hash.low64, hash.high64};
}

std::uint64_t ContentHash::Of(std::span<const char> bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace velto
