#include "platform/dos_names.h"

#include <array>
#include <cstring>

#include "platform/byte_words.h"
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

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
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

bool IsValidUtf8(std::string_view text) {
  return Utf8Characters(text) != kNotUtf8;
}

std::size_t Utf8Characters(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text.substr(at));
    if (length == 0) return kNotUtf8;
    at += length;
  }
  return characters;
}

std::string InCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = AsciiUpper(c);
  return capitals;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() >= 8) {
    // A word at a time, in capitals where they differ (mostly they do not).
    const auto same_at = [&a, &b](std::size_t at) {
      const std::uint64_t x = WordAt(a.data() + at);
      const std::uint64_t y = WordAt(b.data() + at);
      return x == y || AsciiUpperBytes(x) == AsciiUpperBytes(y);
    };
    return FirstWordNotKept(a.size(), same_at) == a.size();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

namespace {

// Whether none of the eight bytes of `word` is a control character or above 127: such a word
// is shown as it stands, its letters aside.
bool PlainAsciiWord(std::uint64_t word) {
  // Where no high bit is set, a byte below 32 borrows into its high bit.
  const std::uint64_t below_blank = (word - 0x20 * kEachByte) & ~word;
  return ((word | below_blank | BytesEqualTo(word, 0x7F)) & kHighBits) == 0;
}

// Writes the plain ASCII words of `name` from the front, a word at a time, into `given` of the
// same size; the bytes before the first word that is not plain (all of them written), the
// whole name when every word was plain, 0 for a name shorter than a word.
std::size_t ShowPlainWords(std::string_view name, Letters letters, std::string& given) {
  return FirstWordNotKept(name.size(), [&](std::size_t at) {
    std::uint64_t word = WordAt(name.data() + at);
    if (!PlainAsciiWord(word)) return false;
    if (letters == Letters::Capitals) word = AsciiUpperBytes(word);
    std::memcpy(given.data() + at, &word, sizeof word);
    return true;
  });
}

// NameAsGiven and NameAsSpelled: control characters as "?", letters as `letters` says.
std::string ShownName(std::string_view name, Letters letters) {
  // The usual name is plain ASCII: written a word at a time, without a check of room per byte.
  std::string given(name.size(), '\0');
  std::size_t i = ShowPlainWords(name, letters, given);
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

bool IsGivenAsItStands(std::string_view name) {
  if (name.size() < 8) {
    return std::all_of(name.begin(), name.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80 && GivenChar(c, Letters::Capitals) == c;
    });
  }
  const auto stands = [&name](std::size_t at) {
    const std::uint64_t word = WordAt(name.data() + at);
    return PlainAsciiWord(word) && AsciiUpperBytes(word) == word;
  };
  return FirstWordNotKept(name.size(), stands) == name.size();
}

std::string NameAsGiven(std::string_view name) {
  return ShownName(name, Letters::Capitals);
}

std::string NameAsSpelled(std::string_view name) {
  return ShownName(name, Letters::AsSpelled);
}

bool IsOrdinaryEntry(std::uint8_t attributes) {
  return (attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) == 0;
}

std::string DosDeviceName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  name = name.substr(0, name.find('.'));  // the extension does not count
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string upper = InCapitals(name);
  constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kPlain) {
    if (upper == device) return upper;
  }
  const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"));
  if (numbered && upper[3] >= '1' && upper[3] <= '9') return upper;
  return {};
}

}  // namespace velto
