#pragma once
// The in-memory twins of the lines file's paths and the archive reader: places and archives
// as plain data, faults as plain data. The lines file itself is a file of the twin's file
// system (MemoryFileSystem::OpenLines).

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/archive_reader.h"
#include "platform/lines_file.h"
#include "platform/memory/file_system_memory.h"

namespace velto {

class MemoryLinesFile : public LinesFile {
 public:
  explicit MemoryLinesFile(MemoryFileSystem& file_system) : file_system_(file_system) {}

  // What Locate gives for a path; a path not here is looked up in the file system, as
  // MemoryFileSystem::OpenLines takes it (the file only).
  std::map<std::string, PlainPlace, std::less<>> places;

  std::string Anchor(std::string_view path) override { return std::string(path); }
  DosResult<PlainPlace> Locate(std::string_view path) override {
    const auto found = places.find(path);
    if (found != places.end()) return found->second;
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
};

class MemoryArchiveReader : public ArchiveReader {
 public:
  // What Describe gives, by name as spelled; any other name is no archive.
  std::map<std::string, ArchiveDescription, std::less<>> archives;
  std::string load_failure;  // Prepare gives it
  int prepared = 0;          // the calls of Prepare
  int described = 0;         // the calls of Describe
  // Run while an archive is read, before the poll is asked (a signal that comes meanwhile).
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
