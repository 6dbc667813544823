#include "dosservice/drive_directory.h"

#include "dosservice/run_stop.h"

namespace velto {

char GetDriveLetter(FileSystem& file_system) {
  return static_cast<char>('A' + file_system.GetCurrentDrive());
}

std::optional<std::string> GetCurrentDir(FileSystem& file_system) {
  // Drive 0 asks for the current drive.
  DosResult<std::string> answer = Checked(file_system.GetCurrentDirectory(0));
  if (!answer.ok()) return std::nullopt;
  return std::move(answer.value);
}

}  // namespace velto
