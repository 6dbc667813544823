#pragma once
// The in-memory twins of the lines file's paths and the archive reader: places and archives
// as plain data, faults as plain data. The lines file itself is a file of the twin's file
// system (MemoryFileSystem::OpenLines).

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/archive_reader.h"
#include "platform/lines_file.h"
#include "platform/memory/file_system_memory.h"

namespace velto {

// The lines file's paths of one place: Locate reads the places the test gave (its own, or those of
// the platform's lines file a place was made from), else asks the place's file system.
class MemoryLinesFile : public LinesFile {
 public:
  explicit MemoryLinesFile(MemoryFileSystem& file_system)
      : file_system_(file_system), places_of_(*this) {}
  // A place's lines file: the places `platform_lines` holds, this file system's tree.
  MemoryLinesFile(MemoryFileSystem& file_system, const MemoryLinesFile& platform_lines)
      : file_system_(file_system), places_of_(platform_lines) {}

  // What Locate gives for a path; a path not here is looked up in the file system, as
  // MemoryFileSystem::OpenLines takes it (the file only). Set before the run.
  std::map<std::string, PlainPlace, std::less<>> places;

  std::string Anchor(std::string_view path) override { return std::string(path); }
  DosResult<PlainPlace> Locate(std::string_view path) override {
    const auto found = places_of_.places.find(path);
    if (found != places_of_.places.end()) return found->second;
    // Only a missing file or folder is no file; a refusal or a device failure is the answer.
    const DosResult<FileIdentity> file =
        file_system_.IdentifyPath(MemoryFileSystem::TreePathOfLines(path));
    if (file.error == DosError::FileNotFound || file.error == DosError::PathNotFound) {
      return PlainPlace{};
    }
    if (!file.ok()) return {{}, file.error, file.reason};
    return PlainPlace{file.value, std::nullopt};
  }

 private:
  MemoryFileSystem& file_system_;
  const MemoryLinesFile& places_of_;  // this one, or the platform's
};

// The archives of every place of a platform: set before the run, read by places on several
// threads at once; the calls counted by all of them.
class MemoryArchiveReader : public ArchiveReader {
 public:
  // What Describe gives, by name as spelled; any other name is no archive.
  std::map<std::string, ArchiveDescription, std::less<>> archives;
  std::string load_failure;        // Prepare gives it
  std::atomic<int> prepared = 0;   // the calls of Prepare
  std::atomic<int> described = 0;  // the calls of Describe
  // Run while an archive is read, before the poll is asked (a signal that comes meanwhile), on
  // the reading thread.
  std::function<void()> while_reading;

  DosStatus Prepare() override {
    ++prepared;
    if (load_failure.empty()) return {};
    return {DosError::FileNotFound, load_failure};
  }
  DosResult<ArchiveDescription> Describe(std::string_view name, const StopPoll& poll) override {
    ++described;
    if (while_reading) while_reading();
    if (!poll()) return {{}, DosError::WaitEnded};
    const auto found = archives.find(name);
    return found == archives.end() ? ArchiveDescription{} : found->second;
  }
};

}  // namespace velto
