#pragma once
// The process's current drive and current directory.

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace velto {

// The current drive's letter (65 + drive number) into the text's first character.
void GetDriveLetter(FileSystem& file_system, std::string& text);

// The current drive's current directory into the text (at least 64 characters): the path, a
// NUL, the old characters behind it; length: position of the first NUL, 63 when none of the
// first 64 is one. A path of more than 63 characters widens the text to hold it and its NUL.
void GetCurrentDir(FileSystem& file_system, std::string& text, std::int16_t& length);

// Makes current the drive the text's first character names: (code AND 31) - 1 as an 8-bit
// drive number; an empty text names no drive.
void SelectDrive(FileSystem& file_system, const std::string& text);

}  // namespace velto
