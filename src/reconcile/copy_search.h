#pragma once
// The copy search: which files of a run hold the same bytes as another file. Only sizes that
// two or more files share are read at all; then a hash of each file's first 4 KiB, then, where
// more than two files of a size share their heads, of the whole file (XXH3, ContentHash), and
// two files are one group only once their bytes compared equal, so that no made collision can
// pass one file for another. Its buffers are bounded (two of kCopyChunkBytes and, on lanes, 32
// KiB each: about 516 KiB with 8) however large the files; a file that changes or vanishes
// while it is read is left out of its group.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace velto {

// The road to the files of one directory: the single run's checked directory, or one area's
// directory in a board run.
class CopyOpener {
 public:
  virtual ~CopyOpener() = default;
  // The file of that name as on the disk, for reading (as FileSystem::OpenEntry opens it).
  virtual DosResult<OpenFile> OpenCopy(std::string_view disk_name) = 0;
};

// One file the search looks at, as the walk met it; kept small, for a board may note millions.
struct CopyCandidate {
  // The area's tag in a board run (the board's own, which outlives the search); none in a
  // single run.
  const std::string* tag = nullptr;
  // The name as the report shows it (ReportName), then the name its opener opens when that is
  // another: one string for both.
  std::string names;
  std::uint32_t shown_size = 0;
  std::uint64_t size = 0;  // the size the walk read
  CopyOpener* opener = nullptr;
  // The file's device and inode as the walk's status read them, when the system told them: the
  // file opened must be that one.
  bool walked = false;
  std::uint64_t walked_device = 0;
  std::uint64_t walked_inode = 0;

  std::string_view Shown() const { return std::string_view(names).substr(0, shown_size); }
  std::string_view DiskName() const {
    return shown_size == names.size() ? std::string_view(names)
                                      : std::string_view(names).substr(shown_size);
  }
};

// A candidate of these parts (see CopyCandidate).
CopyCandidate MakeCopyCandidate(const std::string* tag, std::string_view shown,
                                std::string_view disk_name, std::uint64_t size, CopyOpener* opener,
                                const std::optional<FileIdentity>& walked);

// A file left out of the search, with what happened to it.
struct LeftOutCopy {
  std::size_t file = 0;  // its place among the candidates
  std::string why;       // "changed while it was read", "gone while it was read", a refusal
};

// What the search found: groups of two or more files with the same bytes, each a list of the
// candidates' places in their order, the groups in the order of their first file.
struct CopyGroups {
  std::vector<std::vector<std::size_t>> groups;
  std::vector<LeftOutCopy> left_out;  // in the candidates' order
};

// The search over `files`, given in the order the report names them (board file order, then
// walk order). Empty files are never copies, and one file met under two names (a hard link, a
// link followed, one directory named twice) is one file, not two: a group holds each file once.
// The run's own files (`own`: the report, which the walk
// meets when it lies in a checked directory, and which grows meanwhile) are passed over
// without a word. `poll` is called before every open and read (the run's check, which may
// stop it). A device failure stops the run (Checked), and so does no handle left to open a
// file (75, Path/File access error); another refusal leaves the file out. With
// `lanes` above 1 (at most 8), where each directory's opener may be used on a thread of its own
// while the others are (a board run's places), the heads of different directories' files are
// read at once on that many threads, 32 KiB of buffer each, `poll` made on the calling thread
// meanwhile.
CopyGroups FindCopies(const std::vector<CopyCandidate>& files, const std::function<void()>& poll,
                      const std::vector<FileIdentity>& own = {}, std::size_t lanes = 1);

// The bytes read from a file at a time: the search's own buffers are two of these (a file that
// fits one is read whole at its head, where its whole hash may be needed); each lane has 32 KiB
// besides.
inline constexpr std::size_t kCopyChunkBytes = 128 * 1024;

}  // namespace velto
