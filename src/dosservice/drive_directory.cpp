#include "dosservice/drive_directory.h"

namespace velto {

char GetDriveLetter(FileSystem& file_system) {
  return static_cast<char>('A' + file_system.GetCurrentDrive());
}

std::optional<std::string> GetCurrentDir(FileSystem& file_system) {
  // Drive 0 asks for the current drive.
  DosResult<std::string> answer = file_system.GetCurrentDirectory(0);
  if (!answer.ok()) return std::nullopt;
  return std::move(answer.value);
}

void SelectDrive(FileSystem& file_system, std::string_view text) {
  // Only the low five bits of the code count, so the letter's case does not matter; a code
  // with all five 0 (blank, NUL, "@") wraps to 255, which names no drive.
  const unsigned code = text.empty() ? 0u : static_cast<unsigned char>(text[0]);
  file_system.SelectDisk(static_cast<std::uint8_t>((code & 31u) - 1u));
}

}  // namespace velto
