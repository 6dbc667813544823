#pragma once
// The in-memory twins of the lines file and the archive reader: files and archives as plain
// data, faults as plain data.

#include <functional>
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
  // The bytes appended, by the path opened ("-" for standard output).
  std::map<std::string, std::string, std::less<>> written;
  std::string open_refusal;   // Open gives it when not empty
  std::string write_refusal;  // Append gives it when not empty
  bool open = false;

  std::string Anchor(std::string_view path) override { return std::string(path); }
  PlainPlace Locate(std::string_view path) override {
    const auto found = places.find(path);
    return found == places.end() ? PlainPlace{} : found->second;
  }
  std::string Open(std::string_view path) override {
    if (!open_refusal.empty()) return open_refusal;
    path_ = path;
    written[path_];
    open = true;
    return {};
  }
  std::string Append(std::string_view bytes) override {
    if (!write_refusal.empty()) return write_refusal;
    written[path_] += bytes;
    return {};
  }
  std::string Close() override {
    open = false;
    return {};
  }

 private:
  std::string path_;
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

  std::string Prepare() override {
    ++prepared;
    return load_failure;
  }
  ArchiveDescription Describe(std::string_view name, const StopPoll& poll) override {
    ++described;
    if (while_reading) while_reading();
    poll();
    const auto found = archives.find(name);
    return found == archives.end() ? ArchiveDescription{} : found->second;
  }
};

}  // namespace velto
