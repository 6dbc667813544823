#include "platform/posix/find_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/dos_names.h"
#include "platform/link_rule.h"
#include "platform/posix/errno_posix.h"

namespace velto::posix {
namespace {

// getdents64 buffer: 32 KiB, as ls and find use. A larger one costs a run more than it saves:
// every page of it the kernel writes is a fresh page to fault in (a board of 3,000 files
// fills 24 of them), while a million entries take a thousand calls, a few milliseconds.
constexpr std::size_t kDirectoryBuffer = 32 << 10;

std::uint64_t PrefixOf(std::string_view given) {
  std::uint64_t prefix = 0;
  if (given.size() >= 8 && std::endian::native == std::endian::little) {
    std::memcpy(&prefix, given.data(), sizeof prefix);
    return __builtin_bswap64(prefix);
  }
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < given.size()) prefix |= static_cast<unsigned char>(given[i]);
  }
  return prefix;
}

// The attribute bits the d_type already shows; DT_REG, DT_LNK and DT_UNKNOWN need a status.
std::uint8_t KnownAttributes(std::string_view name, unsigned char type) {
  std::uint8_t attributes = IsHiddenName(name) ? kAttrHidden : 0;
  if (type == DT_DIR) attributes |= kAttrDirectory;
  if (type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK) {
    attributes |= kAttrSystem;
  }
  return attributes;
}

// Whether the directory read tells what the entry is: not for a link (its target decides)
// nor where the file system leaves the type unknown.
bool TypeIsKnown(unsigned char type) {
  return type != DT_LNK && type != DT_UNKNOWN;
}

// Orders the entries by their prefix, in place: a most-significant-byte radix sort (each
// byte's buckets permuted in cycles, then each bucket by the next byte), small buckets by
// comparison. Linear in the entries and with no second array, where a comparison sort of a
// million names was a fifth of the walk's own work.
template <class Entry>
void SortByPrefix(Entry* first, Entry* last, int shift) {
  constexpr std::size_t kSmall = 256;
  while (true) {
    if (static_cast<std::size_t>(last - first) <= kSmall || shift < 0) {
      std::sort(first, last, [](const Entry& a, const Entry& b) { return a.prefix < b.prefix; });
      return;
    }
    const auto byte = [shift](const Entry& entry) { return (entry.prefix >> shift) & 0xFF; };
    std::size_t counts[256] = {};
    for (const Entry* at = first; at != last; ++at) ++counts[byte(*at)];
    if (counts[byte(*first)] == static_cast<std::size_t>(last - first)) {
      shift -= 8;  // every entry has this byte: on to the next
      continue;
    }
    Entry* starts[256];
    Entry* ends[256];
    Entry* at = first;
    for (std::size_t b = 0; b < 256; ++b) {
      starts[b] = at;
      at += counts[b];
      ends[b] = at;
    }
    for (std::size_t b = 0; b < 256; ++b) {
      while (starts[b] != ends[b]) {
        const std::size_t home = byte(*starts[b]);
        if (home == b) {
          ++starts[b];
        } else {
          std::swap(*starts[b], *starts[home]++);
        }
      }
    }
    Entry* bucket = first;
    for (std::size_t b = 0; b < 256; ++b) {
      if (counts[b] > 1) SortByPrefix(bucket, bucket + counts[b], shift - 8);
      bucket += counts[b];
    }
    return;
  }
}

}  // namespace

DirectoryWalk::~DirectoryWalk() {
  End();
}

void DirectoryWalk::End() {
  if (directory_fd_ >= 0) close(directory_fd_);
  directory_fd_ = -1;
  std::vector<char>().swap(names_);
  std::vector<Entry>().swap(entries_);
  next_ = 0;
  failure_ = DosError::None;
  skip_details_ = nullptr;
}

std::string_view DirectoryWalk::Name(const Entry& entry) const {
  return {names_.data() + entry.offset, entry.length};
}

std::string_view DirectoryWalk::Given(const Entry& entry) const {
  if (!entry.given_stored) return Name(entry);
  // Behind the name and its NUL: the length of the name as given in one byte, then that name.
  const char* given = names_.data() + entry.offset + entry.length + 1;
  return {given + 1, static_cast<unsigned char>(given[0])};
}

std::string_view DirectoryWalk::Spelled(const Entry& entry) const {
  return entry.look_alike ? Name(entry) : std::string_view();
}

void DirectoryWalk::Keep(std::string_view name, unsigned char type, std::string& given) {
  if (name == "." || name == "..") return;
  if (!IsOrdinaryEntry(KnownAttributes(name, type))) return;
  bool differs = false;
  if (!IsGivenAsItStands(name)) {
    given = NameAsGiven(name);
    differs = given != name;
  }
  Entry entry{};
  entry.offset = names_.size();
  entry.length = name.size();
  entry.type = type;
  entry.given_stored = differs;
  names_.insert(names_.end(), name.begin(), name.end());
  names_.push_back('\0');
  if (differs) {
    // No longer than the name, which a directory entry keeps below 256 bytes.
    names_.push_back(static_cast<char>(given.size()));
    names_.insert(names_.end(), given.begin(), given.end());
  }
  entries_.push_back(entry);
}

void DirectoryWalk::ReserveFor(int directory_fd) {
  // A directory's size is about the bytes of its records (at least 16 an entry, a name's bytes
  // among them): room taken at once spares the copies of growing, and the pages they touch.
  // Room never written costs no memory; a directory that once held far more reserves no more.
  constexpr off_t kMostReserved = off_t{16} << 20;
  struct stat status;
  if (fstat(directory_fd, &status) != 0 || status.st_size <= 0) return;
  const auto size = static_cast<std::size_t>(std::min(status.st_size, kMostReserved));
  names_.reserve(size);
  entries_.reserve(size / 16);
}

void DirectoryWalk::ReadDirectory() {
  // Left unfilled: the kernel writes only as much of it as a small directory needs, so a run
  // on a board of a few thousand files neither clears nor faults in the whole buffer.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kDirectoryBuffer);
  std::string given;
  for (;;) {
    const ssize_t got = getdents64(directory_fd_, buffer.get(), kDirectoryBuffer);
    if (got == 0) return;
    if (got < 0) {
      if (errno == EINTR) continue;
      // A directory removed since it was opened reads as gone: never as an empty one.
      failure_ = DispatchForDirectory(ClassifyErrno(errno, ErrnoContext::Find, DeviceKind::Disk));
      return;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* record = reinterpret_cast<const dirent64*>(buffer.get() + at);
      Keep(record->d_name, record->d_type, given);
      at += record->d_reclen;
    }
  }
}

std::size_t DirectoryWalk::CommonPrefixLength() const {
  if (entries_.empty()) return 0;
  const std::string_view first = Given(entries_.front());
  std::size_t common = first.size();
  for (const Entry& entry : entries_) {
    const std::string_view given = Given(entry);
    const std::size_t most = std::min(common, given.size());
    std::size_t same = 0;
    while (same < most && given[same] == first[same]) ++same;
    common = same;
    if (common == 0) break;
  }
  return common;
}

void DirectoryWalk::Sort() {
  // The sort key starts behind what all names share (upload_0000001.zip, upload_0000002.zip),
  // so that most entries are ordered by the eight bytes of their prefix alone.
  const std::size_t common = CommonPrefixLength();
  for (Entry& entry : entries_) entry.prefix = PrefixOf(Given(entry).substr(common));
  SortByPrefix(entries_.data(), entries_.data() + entries_.size(), 56);
  for (Entry* run = entries_.data(); run != entries_.data() + entries_.size();) {
    Entry* end = run + 1;
    while (end != entries_.data() + entries_.size() && end->prefix == run->prefix) ++end;
    if (end - run > 1) OrderRun(run, end);
    run = end;
  }
}

void DirectoryWalk::OrderRun(Entry* first, Entry* last) {
  std::sort(first, last, [this](const Entry& a, const Entry& b) {
    return WalksBefore(Given(a), Name(a), Given(b), Name(b));
  });
  // By the POSIX rule (ASCII letters alone, the file system's NameCase) look-alikes have the
  // same name as given, so the same prefix: they stand in one run, and an entry whose prefix is
  // its own has none.
  MarkLookAlikes(
      static_cast<std::size_t>(last - first),
      [first, this](std::size_t i) { return Name(first[i]); },
      [first, this](std::size_t i) { return Given(first[i]); },
      [first](std::size_t i) { first[i].look_alike = 1; }, CaseRule{});
}

DosStatus DirectoryWalk::Start(int directory_fd, const DetailsNotNeeded& skip_details,
                               FindData& entry) {
  End();
  directory_fd_ = directory_fd;
  skip_details_ = skip_details;
  running_user_ = geteuid();
  times_ = LocalTimeCache{};  // the zone may have changed since the last search
  ReserveFor(directory_fd);
  ReadDirectory();
  if (failure_ != DosError::None) {
    const DosError failure = failure_;
    End();
    return {failure};
  }
  Sort();
  return Next(entry);
}

bool DirectoryWalk::Status(const Entry& entry, struct statx& status, bool& unfollowed) {
  // Only the fields the entry needs: the file system may skip the rest.
  const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO;
  const char* name = names_.data() + entry.offset;
  unfollowed = false;
  // Whatever the directory read said, the entry is looked at itself first: a stranger may have
  // put a link in the place of a file since the read. A regular file costs this one call;
  // only a link whose owner FollowsLinkOf allows is followed, with a second.
  if (statx(directory_fd_, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask | STATX_UID,
            &status) != 0) {
    return Unreadable(errno);
  }
  if (!S_ISLNK(status.stx_mode)) return true;
  if (!FollowsLinkOf(status.stx_uid, running_user_)) {
    unfollowed = true;
    return true;
  }
  if (statx(directory_fd_, name, AT_STATX_SYNC_AS_STAT, mask, &status) == 0) return true;
  return Unreadable(errno);
}

bool DirectoryWalk::Unreadable(int error_number) {
  const ErrnoVerdict verdict = ClassifyErrno(error_number, ErrnoContext::Find, DeviceKind::Disk);
  if (verdict.action == ErrnoAction::Critical) {
    failure_ = Dispatch(verdict);  // the walk ends with it; a refusal is judged below
    return false;
  }
  // The directory itself removed since it was read: the walk cannot go on.
  struct stat directory;
  if (error_number == ENOENT && fstat(directory_fd_, &directory) == 0 && directory.st_nlink == 0) {
    failure_ = DosError::PathNotFound;
    return false;
  }
  // Gone since it was read, or a link leading nowhere (the link itself a system entry): no
  // ordinary file.
  return false;
}

bool DirectoryWalk::Describe(const Entry& entry, FindData& found) {
  struct statx status;
  bool unfollowed = false;
  if (!Status(entry, status, unfollowed)) return false;
  std::uint8_t attributes = IsHiddenName(Name(entry)) ? kAttrHidden : 0;
  if (unfollowed) {
    // A stranger's link is an ordinary entry of its own, whatever it leads to.
  } else if (S_ISDIR(status.stx_mode)) {
    attributes |= kAttrDirectory;
  } else if (!S_ISREG(status.stx_mode)) {
    attributes |= kAttrSystem;
  }
  if ((status.stx_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!IsOrdinaryEntry(attributes)) return false;
  const DosStamp stamp = times_.Convert(status.stx_mtime.tv_sec);
  found.described = true;
  found.attribute = attributes;
  found.date = stamp.date;
  found.time = stamp.time;
  found.size = status.stx_size;
  found.name.assign(Given(entry));
  found.spelled.assign(Spelled(entry));
  if (entry.given_stored) {
    found.disk_name.assign(Name(entry));
  } else {
    found.disk_name.clear();
  }
  found.unfollowed_link_owner.reset();
  if (unfollowed) found.unfollowed_link_owner = status.stx_uid;
  found.identity = FileIdentity{
      makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino, 0, false, {}};
  return true;
}

bool DirectoryWalk::Deliver(const Entry& entry, FindData& found) {
  // The name is looked at first: an entry of a type the read gave whose details the caller
  // does not need goes as it stands, without a status call. A link is described first: its
  // target decides whether it is an ordinary file.
  const bool ask = TypeIsKnown(entry.type) && skip_details_;
  if (ask && skip_details_({Given(entry), Spelled(entry)})) {
    // Field by field, into the caller's strings: no record is built in between.
    found.details_asked = true;
    found.described = false;
    found.attribute = KnownAttributes(Name(entry), entry.type);
    found.time = 0;
    found.date = 0;
    found.size = 0;
    found.name.assign(Given(entry));
    found.spelled.assign(Spelled(entry));
    found.disk_name.clear();
    found.unfollowed_link_owner.reset();
    found.identity.reset();
    return true;
  }
  // An entry left out leaves the last one delivered as it was.
  if (!Describe(entry, found)) return false;
  found.details_asked = ask;
  return true;
}

DosStatus DirectoryWalk::Next(FindData& entry) {
  while (next_ < entries_.size()) {
    // The names lie in the order the directory was read, not the walk's: the next entry's name
    // is fetched while this entry's status is read, instead of a cache miss of its own.
    if (next_ + 1 < entries_.size()) __builtin_prefetch(names_.data() + entries_[next_ + 1].offset);
    if (Deliver(entries_[next_++], entry)) return {};
    if (failure_ != DosError::None) break;
  }
  const DosError failure = failure_ == DosError::None ? DosError::NoMoreFiles : failure_;
  End();
  return {failure};
}

}  // namespace velto::posix
