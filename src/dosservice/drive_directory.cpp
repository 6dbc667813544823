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
  // Only a drive letter and its colon name a drive: a relative directory ("UPLOADS", ".") is
  // taken on the current drive, whatever drive its first character would number.
  if (text.size() < 2 || text[1] != ':') return;
  const unsigned char letter = static_cast<unsigned char>(text[0]);
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!is_letter) return;
  // The low five bits less one: the letter's case does not matter.
  file_system.SelectDisk(static_cast<std::uint8_t>((letter & 31u) - 1u));
}

}  // namespace velto
