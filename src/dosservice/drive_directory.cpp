#include "dosservice/drive_directory.h"

namespace velto {

void GetDriveLetter(FileSystem& file_system, std::string& text) {
  const std::uint8_t drive = file_system.GetCurrentDrive();
  if (!text.empty()) text[0] = static_cast<char>(65 + drive);
}

void GetCurrentDir(FileSystem& file_system, std::string& text, std::int16_t& length) {
  // Drive 0 asks for the current drive. The service's success is not looked at: when it
  // writes nothing, the length comes from the text's old characters.
  const DosResult<std::string> answer = file_system.GetCurrentDirectory(0);
  if (answer.ok()) {
    const std::string& path = answer.value;
    if (text.size() < path.size() + 1) text.resize(path.size() + 1, ' ');
    text.replace(0, path.size(), path);
    text[path.size()] = '\0';
  }
  const std::size_t searched = text.size() < 64 ? text.size() : 64;
  const std::size_t nul = text.find('\0');
  length = static_cast<std::int16_t>(nul < searched ? nul : 63);
}

void SelectDrive(FileSystem& file_system, const std::string& text) {
  // Only the low five bits of the code count, so the letter's case does not matter; a code
  // with all five 0 (blank, NUL, "@") wraps to 255, which names no drive.
  const unsigned code = text.empty() ? 0u : static_cast<unsigned char>(text[0]);
  file_system.SelectDisk(static_cast<std::uint8_t>((code & 31u) - 1u));
}

}  // namespace velto
