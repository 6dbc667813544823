#pragma once
// The directory read of POSIX: the whole directory read at once into a DirectoryListing (each
// name with what its d_type tells), and an entry's status read when the run asks for it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/directory_listing.h"
#include "platform/dos_types.h"
#include "platform/non_copyable.h"
#include "platform/posix/dos_time_posix.h"

struct statx;

namespace velto::posix {

// The directory last read, kept open for the status of its entries. Attributes: hidden for a
// name beginning with ".", directory, system for whatever is not a regular file or directory
// after following links (devices, fifos, sockets, broken links), read-only when the owner may
// not write. A stranger's link (FollowsLinkOf) is not followed: its status is the link's own,
// its owner noted (EntryStatus::unfollowed_link_owner).
class DirectoryReader : NonCopyable {
 public:
  // Its stamps converted by the zone's table `zone` when given (shared by places), else by one
  // of its own.
  explicit DirectoryReader(std::shared_ptr<ZoneTable> zone = nullptr) : zone_(std::move(zone)) {}
  ~DirectoryReader();

  // Takes over `directory_fd` and reads the whole directory into `listing`. A directory that
  // cannot be read (removed since it was opened: PathNotFound) is refused.
  DosStatus Read(int directory_fd, DirectoryListing& listing);
  // The status of entry `index` of the listing Read filled: PathNotFound when the directory
  // has been removed meanwhile, another refusal when the entry is gone or leads nowhere.
  DosResult<EntryStatus> Status(const DirectoryListing& listing, std::size_t index);

 private:
  // Room for the entries of the directory, as its size tells.
  void ReserveFor(DirectoryListing& listing) const;
  // The entry's status with links followed, or a stranger's link's own (`unfollowed` then
  // set), the entry looked at itself first whatever the read said of it; the errno when it
  // cannot be read, else 0.
  int StatusOf(const char* name, struct statx& status, bool& unfollowed) const;
  // The answer of a failed status call: a device failure; PathNotFound for a directory removed
  // meanwhile; else the refusal of the entry.
  DosError Unreadable(int error_number);
  void Close();

  int directory_fd_ = -1;
  std::uint32_t running_user_ = 0;   // whose links, besides root's, are followed
  std::shared_ptr<ZoneTable> zone_;  // shared by places; none: one of each read's own
  LocalTimeCache times_;
};

}  // namespace velto::posix
