#pragma once
// The run's own current drive and directories on Windows: the directory held open, each
// drive's directory kept here, relative names made whole against them. The process's current
// directory and its "=D:" variables are read at the start and never changed, so that runs never
// share a place.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/non_copyable.h"

namespace velto::windows {

// The drive a Win32 path names ("D:..."), or kNoDrive when it names none (a network path):
// the drive test of the rules above the seam (DriveNamedBy), asked of a wide path.
inline constexpr std::uint8_t kNoDrive = 26;
std::uint8_t DriveOf(std::wstring_view path);
// Whether a wide character separates a path's components, as IsDosSeparator says.
bool IsSeparator(wchar_t c);

// Where the process started: its current directory and each drive's, read once, so that places
// made later start there.
struct PlaceStart {
  std::wstring here;  // the process's current directory; empty when it could not be read
  std::map<std::uint8_t, std::wstring> drives;  // each drive's that the environment held ("=D:")
};
// The start as the process holds it now.
PlaceStart ReadPlaceStart();

class RunPlace : NonCopyable {
 public:
  // Where the process is, until the run enters another directory.
  RunPlace() = default;
  // At `start`, until the run enters another directory; used by one thread at a time.
  explicit RunPlace(const PlaceStart& start);
  // Lets the held directory go.
  ~RunPlace();

  // The current directory as a full Win32 path ("D:\UP", "\\server\share\UP"); empty when
  // the system cannot tell it (GetLastError then says why).
  std::wstring Here() const;
  // The current drive (0 for A); a network directory's is C:, as DOS starts.
  std::uint8_t Drive() const;
  // The current directory of `drive`: Here() for the current drive, else as the run left it,
  // else as the process's environment held it at the start (read then, for a place made at a
  // PlaceStart), else the drive's root.
  std::wstring DirectoryOf(std::uint8_t drive) const;
  // A path of this system (the lines file's, never a DOS path: those come whole from the rules
  // above the seam) made whole in the run's directories: a drive-relative form in that drive's,
  // a path from the root on the current drive or network root, "." and ".." resolved; empty
  // when Windows cannot make it.
  std::wstring SystemPathOf(std::wstring_view path) const;
  // Makes the directory `full` (a full path) current, with its drive, and holds it open as the
  // system holds a current directory; the drive left keeps its directory. False, GetLastError
  // set, when it cannot be held.
  bool Enter(const std::wstring& full);
  // Another drive's directory, changed without making that drive current.
  void SetDirectoryOf(std::uint8_t drive, std::wstring full) { drives_[drive] = std::move(full); }

 private:
  std::optional<std::wstring> here_;  // none until the run enters a directory
  void* held_ = nullptr;              // the directory entered, held open
  std::map<std::uint8_t, std::wstring> drives_;
  bool started_ = false;  // made at a PlaceStart: a drive it does not name is at its root
};

}  // namespace velto::windows
