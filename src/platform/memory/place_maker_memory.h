#pragma once
// The twin's places: each a file system of its own over the platform's tree, faults and
// countdowns, its lines file over it, the platform's archives.

#include <atomic>
#include <memory>

#include "platform/memory/file_system_memory.h"
#include "platform/memory/lines_memory.h"
#include "platform/place_maker.h"

namespace velto {

// One place of the twin, made by MemoryPlaceMaker.
class MemoryPlace : public PlacedSeams {
 public:
  MemoryPlace(const MemoryFileSystem& platform_files, const MemoryLinesFile& platform_lines,
              MemoryArchiveReader& archives)
      : file_system_(platform_files.NewPlace()),
        lines_file_(*file_system_, platform_lines),
        archives_(archives) {}

  MemoryFileSystem& file_system() override { return *file_system_; }
  LinesFile& lines_file() override { return lines_file_; }
  ArchiveReader& archives() override { return archives_; }

 private:
  std::unique_ptr<MemoryFileSystem> file_system_;
  MemoryLinesFile lines_file_;
  MemoryArchiveReader& archives_;
};

// Makes places over the seams of a MemoryPlatform, each at the platform's start; lives no
// longer than they.
class MemoryPlaceMaker : public PlaceMaker {
 public:
  MemoryPlaceMaker(const MemoryFileSystem& files, const MemoryLinesFile& lines,
                   MemoryArchiveReader& archives)
      : files_(files), lines_(lines), archives_(archives) {}

  std::unique_ptr<PlacedSeams> MakePlace() override {
    ++made_;
    return std::make_unique<MemoryPlace>(files_, lines_, archives_);
  }
  // How many places were made so far.
  int PlacesMade() const { return made_; }

 private:
  const MemoryFileSystem& files_;
  const MemoryLinesFile& lines_;
  MemoryArchiveReader& archives_;
  std::atomic<int> made_ = 0;
};

}  // namespace velto
