#pragma once
// File and directory services of the DOS kind: handles, drives, current directories, find.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/directory_listing.h"
#include "platform/dos_types.h"
#include "platform/name_case.h"
#include "platform/non_copyable.h"

namespace velto {

// A DOS file handle.
using FileHandle = std::int32_t;

// How OpenReport opens the report.
enum class ReportOpen : std::uint8_t {
  Existing,   // an existing file, for reading and writing
  Create,     // for reading and writing, made when missing; an existing file is never shortened
  WriteOnly,  // an existing file for writing alone: tells a report that cannot be read from one
              // that cannot be opened at all
};

// Origin of Move File Pointer (function 42h); the run never moves from the current position.
enum class SeekOrigin : std::uint8_t { Start = 0, End = 2 };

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
  // Of a disk file opened by handle: its size and its last modification (in the system's own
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

// The DOS file services this program uses. Paths are full DOS paths (C:\DIR\NAME) or paths
// relative to the current directory; a refusal comes back as a DosError, with the reason when a
// rule of this system made it (an owner, a link, several names that match ignoring case), and
// a device failure in the same answer (DeviceFailure), which the layer above stops the run on
// (Checked). No call throws.
class FileSystem : public CriticalErrorSink, NonCopyable {
 public:
  virtual ~FileSystem() = default;

  // The listing, opened for reading; never creates. Shared with every other reader and writer.
  virtual DosResult<FileHandle> OpenListing(std::string_view path) = 0;
  // The report, opened as `how` says, by the report's own rules on this system (where
  // strangers write, a report must have a single hard link; a second run's open is kept out
  // where the system shares by the open).
  virtual DosResult<FileHandle> OpenReport(std::string_view path, ReportOpen how) = 0;
  // The lines file of --lines, opened as `how` says by the report's rules: a path of this
  // system, each name as it stands (none looked up ignoring case), a relative one taken in the
  // current directory; "-" standard output as it was kept for the lines, and /dev/stdout,
  // /dev/stderr, /dev/fd/N the descriptor named, as for a report. Refused besides
  // (AccessDenied, with the reason) when a regular file has more than one hard link, or when the
  // folder it lies in, or would be made in, is the current directory (the checked one, which
  // the next walk would meet it in) or inside it: nothing is made then.
  virtual DosResult<FileHandle> OpenLines(std::string_view path, ReportOpen how) = 0;
  // Read (3Fh): up to buffer.size() bytes; 0 at the end of the file.
  virtual DosResult<std::size_t> Read(FileHandle handle, std::span<char> buffer) = 0;
  // Write (40h): the number of bytes the system took; fewer than asked when the disk is full.
  virtual DosResult<std::size_t> Write(FileHandle handle, std::span<const char> bytes) = 0;
  // Move File Pointer (42h): the new position.
  virtual DosResult<std::uint64_t> Seek(FileHandle handle, std::int64_t offset,
                                        SeekOrigin origin) = 0;
  // Close File (3Eh).
  virtual DosStatus Close(FileHandle handle) = 0;
  // Gives the handle up without a word: closed, whatever the system answers, and no device
  // failure raised. For a file that a failure has already abandoned.
  virtual void Release(FileHandle handle) noexcept = 0;
  // Commit File (68h): the file's data reach stable storage.
  virtual DosStatus Commit(FileHandle handle) = 0;
  // Lock the whole file for this process (5Ch); refused with LockViolation when another holds
  // it. Advisory: it keeps out other runs of this program.
  virtual DosStatus Lock(FileHandle handle) = 0;
  // Cuts the open file to `size` bytes (a torn last line after a failed write).
  virtual DosStatus Truncate(FileHandle handle, std::uint64_t size) = 0;
  // The file the handle has open, and the file a path names now (links followed; no `where`).
  virtual DosResult<FileIdentity> Identify(FileHandle handle) = 0;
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

  // Get Current Drive (19h): 0 for A, 2 for C.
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

// One open handle with one owner, closed exactly once: by Close, whose answer is the owner's,
// or given up with Release when the owner lets it go still open (a failure is on its way).
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(FileSystem& file_system, FileHandle handle)
      : file_system_(&file_system), handle_(handle) {}
  OpenFile(OpenFile&& other) noexcept
      : file_system_(other.file_system_), handle_(std::exchange(other.handle_, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      GiveUp();
      file_system_ = other.file_system_;
      handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
  }
  ~OpenFile() { GiveUp(); }

  bool is_open() const { return handle_ >= 0; }
  FileHandle handle() const { return handle_; }
  // Close File. The handle counts as closed before the call: a device failure inside it
  // leaves nothing to close again.
  DosStatus Close() { return file_system_->Close(std::exchange(handle_, -1)); }

 private:
  void GiveUp() noexcept {
    if (is_open()) file_system_->Release(std::exchange(handle_, -1));
  }

  FileSystem* file_system_ = nullptr;
  FileHandle handle_ = -1;
};

}  // namespace velto
