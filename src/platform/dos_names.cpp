#include "platform/dos_names.h"

#include "platform/file_system.h"

namespace velto {
namespace {

// Whether a name is shown with its letters in capitals or as spelled.
enum class Letters : std::uint8_t { Capitals, AsSpelled };

char GivenChar(char c, Letters letters) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code == 127) return '?';
  return letters == Letters::Capitals ? AsciiUpper(c) : c;
}

// The length of the valid UTF-8 sequence of two to four bytes at the start of `text`, or 0:
// no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

namespace {

// NameAsGiven and NameAsSpelled: control characters as "?", letters as `letters` says.
std::string ShownName(std::string_view name, Letters letters) {
  // The usual name is plain ASCII: written in one pass, without a check of room per byte.
  std::string given(name.size(), '\0');
  std::size_t i = 0;
  for (; i < name.size() && static_cast<unsigned char>(name[i]) < 0x80; ++i) {
    given[i] = GivenChar(name[i], letters);
  }
  given.resize(i);
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      given += GivenChar(static_cast<char>(c), letters);
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(name.substr(i));
    if (length == 0) {
      // A byte outside any valid sequence: 128 to 159 are the C1 controls.
      given += c <= 0x9F ? '?' : static_cast<char>(c);
      ++i;
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      given += '?';  // U+0080 to U+009F
      i += 2;
    } else {
      given.append(name.substr(i, length));
      i += length;
    }
  }
  return given;
}

}  // namespace

std::string NameAsGiven(std::string_view name) {
  return ShownName(name, Letters::Capitals);
}

std::string NameAsSpelled(std::string_view name) {
  return ShownName(name, Letters::AsSpelled);
}

bool IsHiddenName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

bool IsOrdinaryEntry(std::uint8_t attributes) {
  return (attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) == 0;
}

}  // namespace velto
