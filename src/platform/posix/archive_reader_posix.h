#pragma once
// The archive reader on POSIX: libarchive, loaded with dlopen on the first archive looked at,
// so that a run that reads no archive never pays for loading it (nor needs it installed).

#include <memory>
#include <string>
#include <string_view>

#include "platform/archive_reader.h"
#include "platform/posix/place_posix.h"

namespace velto {

// libarchive's entry points, resolved once.
struct LibArchive;

class PosixArchiveReader : public ArchiveReader {
 public:
  // Describe opens its names in `place`; a reader of bytes alone (DescribeBytes) has none.
  explicit PosixArchiveReader(const posix::RunPlace* place);
  ~PosixArchiveReader() override;

  DosStatus Prepare() override;
  DosResult<ArchiveDescription> Describe(std::string_view name, const StopPoll& poll) override;

  // The same reading over an archive held in memory (the fuzzer's input).
  ArchiveDescription DescribeBytes(std::string_view bytes);

 private:
  const posix::RunPlace* place_;
  std::unique_ptr<LibArchive> library_;
  std::string load_failure_;
  bool load_tried_ = false;
};

// The system's reader: libarchive's where the build has it, else one that reads no archive
// (no_archive_reader_posix.cpp). It opens the names Describe is given in the run's `place`.
std::unique_ptr<ArchiveReader> MakeArchiveReader(const posix::RunPlace& place);

}  // namespace velto
