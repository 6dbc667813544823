#pragma once
// An in-memory file system for the unit tests: one drive C: over a tree of directories, files
// and character devices, built by the test; every call counted, faults planted as plain data.
// Several places (NewPlace) share one tree and may be used on several threads at once.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/call_failure.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace velto {

// Whether a planted fault fires on its one call or on that call and every later one.
enum class FaultRepeat : std::uint8_t { Once, FromThenOn };

// A fault planted on the nth call (counted from 1) of one kind: a refusal (the call returns
// the DosError) or a device failure (the call answers DeviceFailure of it).
struct PlantedFault {
  FsCall call = FsCall::OpenListing;
  std::uint32_t nth = 1;
  FaultRepeat repeat = FaultRepeat::Once;
  std::variant<DosError, CriticalFault> effect = DosError::AccessDenied;
};

// How a test describes a file it adds: its DOS stamp and attribute bits.
struct FileStamp {
  std::uint16_t date = 0x0021;  // 1 January 1980
  std::uint16_t time = 0;       // 00:00:00
  std::uint8_t attribute = kAttrArchive;
  std::optional<std::uint64_t> size =
      std::nullopt;  // the size Find reports, when not the bytes' count
  // The last change in seconds since 1970 UTC (EntryStatus::modified_seconds): set apart from
  // the DOS words, as a system keeps both.
  std::int64_t seconds = 0;
};

// What a file was opened for.
enum class OpenAccess : std::uint8_t { Read, Write, ReadWrite };

// One file open at the moment, as OpenHandles lists it.
struct OpenFileInfo {
  std::int32_t handle = 0;  // the number the twin gave it, from 5 on
  std::string path;         // full path in the tree's own case, e.g. C:\UPLOADS\NEW.TXT
  OpenAccess access = OpenAccess::Read;
};

// A directory, file or device of the tree (file_tree_memory.h).
struct MemoryNode;

// One place of the twin: its own current directory and listing, over the tree, the open files,
// the disk, the planted faults and their countdowns that every place made from it shares.
// Every call holds the shared tree's lock, so that places may be used on threads at once.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Another place over this one's tree, faults and countdowns, its current directory at the
  // start (where SetCurrentDirectoryForTest put it last, else the root), whatever any place has
  // entered since. Lives no longer than the tree's first place, whose set-up it shares.
  std::unique_ptr<MemoryFileSystem> NewPlace() const;

  // --- Set-up. Paths are taken from the root (a leading C: and separators optional), with
  // each component's name exactly as it shall be stored; missing parents are made. The file
  // system's operations take full paths too (SplitFullPath): the rules above make them. ---

  // Adds a directory (and its parents); a test may give it attribute bits.
  void AddDirectory(std::string_view path, std::uint8_t attribute = kAttrDirectory);
  // Adds or replaces a file with these bytes.
  void AddFile(std::string_view path, std::string_view bytes, const FileStamp& stamp = {});
  // Adds a character device: opens succeed, device information says character device, the
  // bytes written to it are kept (Contents), reads give end of file.
  void AddDevice(std::string_view path);
  // Adds a symbolic link owned by user `owner` to `target` (a path of the tree, which need not
  // exist), with the link's own stamp. The running user's and root's links are followed, by
  // the walk and by every open (FollowsLinkOf); a stranger's is walked as the link itself
  // (EntryStatus::unfollowed_link_owner) and every open of it is refused with AccessDenied.
  void AddLink(std::string_view path, std::uint32_t owner, std::string_view target,
               const FileStamp& stamp = {});
  // The user the twin runs as, whose links are followed (1000 unless set).
  void SetRunningUser(std::uint32_t user);
  // Removes a file from its directory, as unlink does: a file open keeps its bytes for its
  // reader, and its identity then tells no names left (FileIdentity::links 0).
  void RemoveFile(std::string_view path);
  // Called at every read (File::ReadAt), after it was counted and before it reads: `nth`
  // counts the reads from 1, of every place (a test changes or removes a file while it is
  // read). Called without the twin's lock, so that it may call the twin; set before the run.
  void OnRead(std::function<void(std::uint32_t nth)> hook);
  // Marks a file as locked by another process: Lock on it is refused with LockViolation.
  void MarkLockedByOther(std::string_view path);
  // The bytes of a file or captured by a device, found as an open would (case-insensitively,
  // from the root when the path is absolute); nullopt when there is no such file.
  std::optional<std::string> Contents(std::string_view path) const;
  // Makes a directory current without counting a call, and the start of every place made
  // later (as the process's working directory at its start); the path as EnterDirectory takes.
  void SetCurrentDirectoryForTest(std::string_view path);
  // The current directory as Get Current Directory answers it (no drive, no leading backslash).
  std::string CurrentDirectory() const;
  // Every node of the tree by its full path (C:\\UPLOADS\\NEW.TXT), with a file's or a device's
  // bytes, a link's target and a directory's nothing: what a test compares before and after
  // a run to see that nothing else changed.
  std::map<std::string, std::string> Tree() const;
  // The files open now, in the order they were opened.
  std::vector<OpenFileInfo> OpenHandles() const;
  // The drive numbers that paths handed to this place's EnterDirectory named, in order.
  const std::vector<std::uint8_t>& SelectedDisks() const { return selected_disks_; }

  // --- Faults. ---

  // Plants a fault; several may stand on one kind (the first that matches fires).
  void Plant(const PlantedFault& fault);
  // Refuse the nth call of this kind with the error.
  void FailCall(FsCall call, std::uint32_t nth, DosError error,
                FaultRepeat repeat = FaultRepeat::Once);
  // Fail the nth call of this kind with a device failure.
  void FailCall(FsCall call, std::uint32_t nth, CriticalFault fault,
                FaultRepeat repeat = FaultRepeat::Once);
  void ClearFaults();
  // The disk fills once files have grown by this many bytes (devices take none): a write takes
  // room only for what it adds beyond a file's end, a cut gives it back, and a write that does
  // not fit takes what fits.
  void SetDiskCapacity(std::uint64_t bytes);
  // How many calls of this kind were made so far, by every place.
  std::uint32_t CallCount(FsCall call) const;
  // How many planted faults (device failures included) have fired so far, in every place.
  std::uint32_t FaultsFired() const;
  // Bytes written to files in total.
  std::uint64_t BytesWritten() const;

  // --- FileSystem. ---
  DosResult<OpenFile> OpenListing(std::string_view path) override;
  DosResult<OpenFile> OpenReport(std::string_view path, ReportOpen how) override;
  // "/" between names, taken from the root as a DOS path of the tree is (ignoring case), with
  // the refusal of a folder that is the current directory or inside it; no hard links here.
  DosResult<OpenFile> OpenLines(std::string_view path, ReportOpen how) override;
  // The tree's path of a lines file's path: "/" as "\\", "-" as the device \\DEV\\STDOUT a
  // test adds.
  static std::string TreePathOfLines(std::string_view path);
  DosResult<FileIdentity> IdentifyPath(std::string_view path) override;
  // The current directory's entry of that exact name, for reading: a stranger's link refused,
  // anything but a file (a device, a directory) refused with AccessDenied.
  DosResult<OpenFile> OpenEntry(std::string_view name) override;
  // The current directory's entries, a link undecided (its status follows it or not).
  DosStatus ListDirectory(DirectoryListing& listing) override;
  DosResult<EntryStatus> StatusOfEntry(const DirectoryListing& listing, std::size_t index) override;
  std::uint8_t GetCurrentDrive() override { return kDriveC; }
  DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) override;
  // A drive the path names (DriveNamedBy) is noted (SelectedDisks) and C: stays current.
  DosStatus EnterDirectory(std::string_view path) override;
  // The ASCII rule unless a test gave another (UseCaseRule).
  CaseRule NameCase() const override;
  // Makes the walk, and the run above it, compare names ignoring case by `rule`, in every place.
  void UseCaseRule(CaseRule rule);

 private:
  using Node = MemoryNode;
  using Handle = std::int32_t;
  // What the twin keeps of an open file (MemoryFile holds its number).
  struct OpenState {
    Node* node = nullptr;
    OpenAccess access = OpenAccess::Read;
    bool locked = false;
  };
  friend class MemoryFile;
  // What every place of one tree shares (file_tree_memory.h), behind its one lock.
  struct Shared;

  // A place over `shared`, current at its start.
  explicit MemoryFileSystem(std::shared_ptr<Shared> shared);
  // Holds the shared lock for the call at hand; no call made while holding it takes it again.
  [[nodiscard]] std::unique_lock<std::mutex> Hold() const;
  // A path resolved as far as it goes: the directory it lies in and its last component.
  struct Resolved {
    DosError error = DosError::None;
    Node* parent = nullptr;
    std::string last;      // the last component as given; empty for the root
    Node* node = nullptr;  // the entry named, when it exists
    std::string reason;    // with AccessDenied: several spellings of a component
  };

  static std::size_t Index(FsCall call) { return static_cast<std::size_t>(call); }
  // Counts the call and fires a planted fault: a refusal comes back, or a device failure,
  // after `give_up` has released what the call held.
  DosError CountAndCheck(FsCall call, Handle give_up = -1);
  // A full path's node, from the root (SplitFullPath; the drive, when named, C:).
  Resolved Resolve(std::string_view path) const;
  // The names from the root, a link at their end left as it is.
  Resolved ResolveToLink(const std::vector<std::string_view>& names) const;
  // The node a followed link leads to: FileNotFound when none, or another link.
  Resolved ResolveTarget(const Node& link) const;
  // A link at the end of a path resolved: followed to its target when it is the running
  // user's or root's, else refused with AccessDenied.
  Resolved FollowLink(Resolved link) const;
  Node* MakePath(std::string_view path);
  // AddFile, the lock held: the file's node.
  Node* MakeFile(std::string_view path, std::string_view bytes, const FileStamp& stamp);
  std::string FullPath(const Node* node) const;
  // CurrentDirectory, the lock held.
  std::string CurrentPath() const;
  // Gives up an open file without a call (MemoryFile's destructor).
  void Forget(Handle handle);
  OpenState* Find(Handle handle);
  DosResult<OpenFile> NewFile(Node* node, OpenAccess access);
  // Opens an existing file or device; a read-only file only for reading.
  DosResult<OpenFile> OpenExisting(std::string_view path, OpenAccess access);
  // Opens for reading and writing, making a missing file.
  DosResult<OpenFile> Create(std::string_view path);
  // The open of OpenReport after its call was counted (OpenLines's too, counted as its own).
  DosResult<OpenFile> OpenAsReport(std::string_view path, ReportOpen how);
  // The calls of an open file (MemoryFile), by its number.
  DosResult<std::size_t> ReadAt(Handle handle, std::uint64_t offset, std::span<char> buffer);
  DosResult<std::size_t> WriteAt(Handle handle, std::uint64_t offset, std::span<const char> bytes);
  DosResult<std::uint64_t> Size(Handle handle);
  DosStatus Close(Handle handle);
  DosStatus Sync(Handle handle);
  DosStatus Lock(Handle handle);
  DosStatus Truncate(Handle handle, std::uint64_t size);
  DosResult<FileIdentity> Identify(Handle handle);

  const std::shared_ptr<Shared> shared_;
  // This place's own: its current directory, the directory its last ListDirectory read, the
  // disks its EnterDirectory named.
  Node* current_ = nullptr;
  const Node* listed_ = nullptr;
  std::vector<std::uint8_t> selected_disks_;
};

}  // namespace velto
