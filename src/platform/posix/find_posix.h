#pragma once
// The walk of the ordinary files of a POSIX directory: read once, names kept compactly, sorted once
// by the name as given; an entry's status is read when the walk reaches it, and only where
// the read's type does not settle it or the caller needs its details.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/file_system.h"
#include "platform/non_copyable.h"
#include "platform/posix/dos_time_posix.h"

struct statx;

namespace velto::posix {

// One walk under way. Entry attributes: hidden for a name beginning with ".", directory,
// system for whatever is not a regular file or directory after following links (devices,
// fifos, sockets, broken links), read-only when the owner may not write; only the ordinary
// files are delivered. A stranger's link (FollowsLinkOf) is not followed: it is delivered as
// an ordinary file of its own size and date, its owner noted (FindData::unfollowed_link_owner).
class DirectoryWalk : NonCopyable {
 public:
  explicit DirectoryWalk(const CriticalErrorSink& sink) : sink_(sink) {}
  ~DirectoryWalk();

  // Takes over `directory_fd`, reads the whole directory, and delivers its first ordinary file
  // (IsOrdinaryEntry); NoMoreFiles when there is none. Entries that `skip_details` names go
  // undescribed when their type is known from the read. A directory that cannot be read
  // (removed since it was opened: PathNotFound) is refused, not walked as far as it went.
  DosStatus Start(int directory_fd, const DetailsNotNeeded& skip_details, FindData& entry);
  // The next ordinary file; NoMoreFiles at the end and when no walk is under way,
  // PathNotFound when the directory has been removed meanwhile.
  DosStatus Next(FindData& entry);

 private:
  // A directory entry kept for the walk: its names lie in `names_` at `offset` (the name and
  // a NUL, then, when it differs, the length of the name as given in one byte and that name,
  // which may be shorter than the name); `prefix` is the sort key: eight bytes
  // of the name as given, big-endian, from behind the part that all names share.
  struct Entry {
    std::uint64_t prefix;
    std::uint64_t offset : 40;
    std::uint64_t length : 16;
    std::uint64_t type : 6;  // d_type, at most 14
    std::uint64_t given_stored : 1;
    std::uint64_t look_alike : 1;  // another entry's name equals this one's ignoring case
  };

  void ReadDirectory();
  // The length of the start that the names as given all share.
  std::size_t CommonPrefixLength() const;
  // Sorts the entries by the name as given, then by the name itself, and marks the
  // look-alikes.
  void Sort();
  // Orders a run of entries of one prefix by the names and marks the look-alikes among them.
  void OrderRun(Entry* first, Entry* last);
  // Room for the entries of the directory, as its size tells.
  void ReserveFor(int directory_fd);
  void Keep(std::string_view name, unsigned char type, std::string& given);
  std::string_view Name(const Entry& entry) const;
  std::string_view Given(const Entry& entry) const;
  // The name as spelled for a look-alike, empty for every other entry (FindData::spelled).
  std::string_view Spelled(const Entry& entry) const;
  // The entry's status: a stranger's link's own (`unfollowed` then set), else with links
  // followed; false when it is to be left out.
  bool Status(const Entry& entry, struct statx& status, bool& unfollowed);
  // After a failed status call: raises a device failure, notes a directory removed meanwhile;
  // false, the entry left out.
  bool Unreadable(int error_number);
  // Fills `found` from the entry's status; false when the search does not want it.
  bool Describe(const Entry& entry, FindData& found);
  // Fills `found`, undescribed where the caller allows it; false when it is left out.
  bool Deliver(const Entry& entry, FindData& found);
  void End();

  const CriticalErrorSink& sink_;
  int directory_fd_ = -1;
  DetailsNotNeeded skip_details_;
  std::uint32_t running_user_ = 0;  // whose links, besides root's, are followed
  std::vector<char> names_;
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
  DosError failure_ = DosError::None;  // why the walk cannot go on
  LocalTimeCache times_;
};

}  // namespace velto::posix
