#pragma once
// The in-memory twins of the lines file's paths and the archive reader: places and archives
// as plain data, faults as plain data. The lines file itself is a file of the twin's file
// system (MemoryFileSystem::OpenLines).

#include <map>
#include <string>
#include <string_view>

#include "platform/archive_reader.h"
#include "platform/lines_file.h"

namespace velto {

class MemoryLinesFile : public LinesFile {
 public:
  // What Locate gives for a path; a path not here is nowhere.
  std::map<std::string, PlainPlace, std::less<>> places;

  std::string Anchor(std::string_view path) override { return std::string(path); }
  PlainPlace Locate(std::string_view path) override {
    const auto found = places.find(path);
    return found == places.end() ? PlainPlace{} : found->second;
  }
};

class MemoryArchiveReader : public ArchiveReader {
 public:
  // What Describe gives, by name as spelled; any other name is no archive.
  std::map<std::string, ArchiveDescription, std::less<>> archives;
  std::string load_failure;  // Prepare gives it
  int prepared = 0;          // the calls of Prepare
  int described = 0;         // the calls of Describe

  std::string Prepare() override {
    ++prepared;
    return load_failure;
  }
  ArchiveDescription Describe(std::string_view name) override {
    ++described;
    const auto found = archives.find(name);
    return found == archives.end() ? ArchiveDescription{} : found->second;
  }
};

}  // namespace velto
