#pragma once
// Which symbolic links of the checked directory the walk follows: one a stranger made (in an
// upload folder others write) could lead to any file, and its target's size and bytes would
// reach the report and the lines file. The systems and the twin ask this one rule.

#include <cstdint>

namespace velto {

// The superuser's number: its links are followed like the running user's own.
inline constexpr std::uint32_t kRootUser = 0;

// Whether a link owned by `owner` is followed when `running_user` runs the walk: only the
// running user's links and root's are; every other user's link is delivered as the link
// itself (its own size and date), its target never opened, looked at or read.
inline bool FollowsLinkOf(std::uint32_t owner, std::uint32_t running_user) {
  return owner == kRootUser || owner == running_user;
}

}  // namespace velto
