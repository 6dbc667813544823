#pragma once
// The description member of an archive (FILE_ID.DIZ, else DESC.SDI), read without extracting
// anything. Archives come from strangers: the reading is bounded in bytes and members, and a
// damaged, encrypted or endless archive gives no description and a reason, never a failure.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_types.h"
#include "platform/non_copyable.h"

namespace velto {

// Limits of the reading of one archive.
inline constexpr std::size_t kDescriptionBytes = 64 * 1024;  // of the member read
inline constexpr std::size_t kArchiveMembers = 4096;         // members looked at
// Of the archive's unpacked stream passed over: a compressed stream that never ends (a
// decompression bomb) is given up here.
inline constexpr std::size_t kArchiveStreamBytes = 256 * 1024 * 1024;

// What the reading found: the member's first bytes (at most kDescriptionBytes), or none; when
// the file looked like an archive but could not be read, `trouble` says why.
struct ArchiveDescription {
  bool archive = false;  // the file is one the reader recognised
  bool found = false;
  std::string bytes;
  std::string trouble;
};

// Asked by a reader between its own steps over an archive (a member's header, each 64 KiB
// unpacked), so that however slow the archive's compression, a break or a termination
// signal ends the run at once: false then, and the reading gives up and answers WaitEnded;
// true while it may go on. Never asked from inside the archive
// library.
using StopPoll = std::function<bool()>;

class ArchiveReader : NonCopyable {
 public:
  virtual ~ArchiveReader() = default;
  // False for a build that reads no archives at all: its lines have no descriptions, and
  // nothing is said of any file.
  virtual bool ReadsArchives() const { return true; }
  // Makes the reader ready (a library loaded on first use): refused, with the reason why no
  // archive can be read, when it cannot be (every file then has no description).
  virtual DosStatus Prepare() = 0;
  // The description of the file `name` of the run's directory (its name as spelled on
  // disk), after Prepare succeeded. A file that is no archive gives no description, no
  // trouble, and `archive` false. `poll` is asked as the reading goes on; a reading it stops
  // leaves nothing open and answers WaitEnded.
  virtual DosResult<ArchiveDescription> Describe(std::string_view name, const StopPoll& poll) = 0;
};

// The reading of an archive held in memory (the fuzzer's input), by the system's reader.
ArchiveDescription DescribeArchiveBytes(std::string_view bytes);

// The reader of a build without archives (-DVELTO_ARCHIVES=OFF, Windows).
class NoArchiveReader : public ArchiveReader {
 public:
  bool ReadsArchives() const override { return false; }
  // Ready at once: it finds no description in any file.
  DosStatus Prepare() override { return {}; }
  DosResult<ArchiveDescription> Describe(std::string_view, const StopPoll&) override { return {}; }
  // The one such reader, for the platforms that name none.
  static NoArchiveReader& Instance() {
    static NoArchiveReader none;
    return none;
  }
};

}  // namespace velto
