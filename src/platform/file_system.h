#pragma once
// The file system as VELTO needs it: the listing, the report and the lines file opened as file
// objects, a directory listed as values, and the run's own drive and directories.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/directory_listing.h"
#include "platform/dos_types.h"
#include "platform/name_case.h"
#include "platform/non_copyable.h"

namespace velto {

// How OpenReport opens the report.
enum class ReportOpen : std::uint8_t {
  Existing,   // an existing file, for reading and writing
  Create,     // for reading and writing, made when missing; an existing file is never shortened
  WriteOnly,  // an existing file for writing alone: tells a report that cannot be read from one
              // that cannot be opened at all
};

// Attribute bits of a directory entry.
enum : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// Which file a handle or a path leads to, how many names it has left, and what the report
// needs to know of it besides.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 0;
  // A device (a terminal, a fifo, /dev/null), not a disk file: written line by line, never
  // locked, positioned or cut. For a device only this field may be told.
  bool character_device = false;
  // Of an open file, for a message: where its data are now (its current name on the system),
  // or empty when that cannot be told.
  std::string where;
  // Of an open disk file: its size and its last modification (in the system's own
  // units, only ever compared), so that a reader can tell the file changed since it read it.
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  // A device that is a terminal (a screen may be drawn on it), not a fifo, a pipe or another
  // device: lines written there now would be wiped by the screen's final clear.
  bool terminal = false;
  bool SameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// One open file, as an open of the file system gives it: read and written at the offsets its
// caller keeps, and closed by its destructor (given up without a word, no failure told) or
// by Close when the answer matters. A device (FileIdentity::character_device: a terminal, a
// fifo, a pipe) is read and written in order, the offsets not looked at. Every answer may be
// a refusal or a device failure (DeviceFailure).
class File : NonCopyable {
 public:
  virtual ~File() = default;
  // Up to buffer.size() bytes from `offset`; 0 at the end of the file.
  virtual DosResult<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) = 0;
  // Writes at `offset`: the number of bytes the system took, fewer than asked when the disk is
  // full.
  virtual DosResult<std::size_t> WriteAt(std::uint64_t offset, std::span<const char> bytes) = 0;
  // The file's size now.
  virtual DosResult<std::uint64_t> Size() = 0;
  // The file's data reach stable storage; nothing to do for a device that cannot sync.
  virtual DosStatus Sync() = 0;
  // Locks the whole file for this process; refused with LockViolation when another holds it.
  // Advisory: it keeps out other runs of this program.
  virtual DosStatus Lock() = 0;
  // Cuts the file to `size` bytes (a torn last line after a failed write).
  virtual DosStatus Truncate(std::uint64_t size) = 0;
  // Which file this is: its names left, a device or not, where its data are now, its size
  // and last change.
  virtual DosResult<FileIdentity> Identify() = 0;
  // Closes the file, telling a failure; the file counts as closed whatever the answer.
  virtual DosStatus Close() = 0;
};

// The one owner of an open File: closed exactly once, by Close, whose answer is the owner's,
// or by the destructor when the owner lets it go still open (a failure is on its way).
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(std::unique_ptr<File> file) : file_(std::move(file)) {}

  bool is_open() const { return file_ != nullptr; }
  File* operator->() const { return file_.get(); }
  File& operator*() const { return *file_; }
  // Close. The file counts as closed before the call: a device failure inside it leaves
  // nothing to close again.
  DosStatus Close() {
    const std::unique_ptr<File> file = std::move(file_);
    return file->Close();
  }

 private:
  std::unique_ptr<File> file_;
};

// The DOS file services this program uses. Paths are full DOS paths (C:\DIR\NAME) or paths
// relative to the current directory; a refusal comes back as a DosError, with the reason when a
// rule of this system made it (an owner, a link, several names that match ignoring case), and
// a device failure in the same answer (DeviceFailure), which the layer above stops the run on
// (Checked). No call throws.
class FileSystem : public WaitCheckHolder, NonCopyable {
 public:
  virtual ~FileSystem() = default;

  // The listing, opened for reading; never creates. Shared with every other reader and writer.
  virtual DosResult<OpenFile> OpenListing(std::string_view path) = 0;
  // The report, opened as `how` says, by the report's own rules on this system (where
  // strangers write, a report must have a single hard link; a second run's open is kept out
  // where the system shares by the open).
  virtual DosResult<OpenFile> OpenReport(std::string_view path, ReportOpen how) = 0;
  // The lines file of --lines, opened as `how` says by the report's rules: a path of this
  // system, each name as it stands (none looked up ignoring case), a relative one taken in the
  // current directory; "-" standard output as it was kept for the lines, and /dev/stdout,
  // /dev/stderr, /dev/fd/N the descriptor named, as for a report. Refused besides
  // (AccessDenied, with the reason) when a regular file has more than one hard link, or when the
  // folder it lies in, or would be made in, is the current directory (the checked one, which
  // the next walk would meet it in) or inside it: nothing is made then.
  virtual DosResult<OpenFile> OpenLines(std::string_view path, ReportOpen how) = 0;
  // A file of the current directory by its name as on the disk (DirectoryListing::Name), for
  // reading only, as the copy search reads it: never created or written, a stranger's link
  // never followed (FollowsLinkOf), and nothing but a regular file opened (a fifo, a device
  // or a directory refused with AccessDenied, without waiting on it).
  virtual DosResult<OpenFile> OpenEntry(std::string_view name) = 0;
  // The file a path names now (links followed; no `where`).
  virtual DosResult<FileIdentity> IdentifyPath(std::string_view path) = 0;

  // Reads the current directory whole into `listing` (emptied first): every entry but "." and
  // "..", its name as on the disk and what the read tells of its kind (DirectoryListing::Add),
  // in the system's own order. A directory gone since it was entered (PathNotFound) or one
  // that cannot be read to its end is refused, never listed as far as it went.
  virtual DosStatus ListDirectory(DirectoryListing& listing) = 0;
  // The status of entry `index` of `listing`, which the last ListDirectory filled, read only
  // for the entries the run asks about. PathNotFound when the directory itself is gone since;
  // another refusal when the entry is gone or cannot be looked at (no ordinary file then).
  virtual DosResult<EntryStatus> StatusOfEntry(const DirectoryListing& listing,
                                               std::size_t index) = 0;

  // Get Current Drive (19h): 0 for A, 2 for C. Read from the run's place, which the system
  // holds in memory (no call of the system is made), so it cannot fail and has no kind of
  // call for the twin to fault (FsCall).
  virtual std::uint8_t GetCurrentDrive() = 0;
  // Get Current Directory (47h): drive 0 is the current drive, 1 A, 3 C. The path without
  // drive and leading backslash, components joined by backslashes; InvalidDrive for no drive.
  virtual DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) = 0;
  // Makes the directory `path` names current, path read up to its first NUL. A path that
  // begins with a drive letter and its colon (DriveNamedBy) makes that drive current first, in
  // its own current directory (a drive that does not exist keeps the current drive), as Select
  // Disk (0Eh) and then Set Current Directory (3Bh) do.
  virtual DosStatus EnterDirectory(std::string_view path) = 0;

  // How this system's names match ignoring case: the listing's lookups, the walk's
  // look-alikes and --missing compare names by it.
  virtual CaseRule NameCase() const = 0;
  // Whether this system opens network paths (NetworkRootOf: "\\server\share\...") as the
  // listing and the report, a network root standing where a drive stands; its Get Current
  // Directory then gives a network directory with its root in front ("\\server\share\UP").
  virtual bool ServesNetworkPaths() const { return false; }
};

}  // namespace velto
