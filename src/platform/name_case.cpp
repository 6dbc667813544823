#include "platform/name_case.h"

#include <cstdint>

#include "platform/byte_words.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

// The code point of the valid UTF-8 sequence of `length` bytes at the start of `text`.
char32_t DecodeUtf8(std::string_view text, std::size_t length) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = byte(0) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

}  // namespace

bool HasNonAscii(std::string_view text) {
  std::uint64_t high = 0;
  if (text.size() >= 8) {
    FirstWordNotKept(text.size(), [&text, &high](std::size_t at) {
      high |= WordAt(text.data() + at);
      return true;
    });
  } else {
    for (const char c : text) high |= static_cast<unsigned char>(c);
  }
  return (high & kHighBits) != 0;
}

std::string CaseKey(std::string_view name, const CaseRule& rule) {
  if (rule.AsciiOnly() || !HasNonAscii(name)) return InCapitals(name);
  std::string key;
  key.reserve(name.size() + name.size() / 2);
  for (std::size_t at = 0; at < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const std::size_t length = lead < 0x80 ? 1 : Utf8SequenceLength(name.substr(at));
    if (length == 0) {
      key += name[at++];  // no part of valid UTF-8: as it is
      continue;
    }
    AppendUtf8(key, rule.Capital(length == 1 ? lead : DecodeUtf8(name.substr(at), length)));
    at += length;
  }
  return key;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b, const CaseRule& rule) {
  if (rule.AsciiOnly() || (!HasNonAscii(a) && !HasNonAscii(b))) {
    return EqualIgnoringAsciiCase(a, b);
  }
  return CaseKey(a, rule) == CaseKey(b, rule);
}

}  // namespace velto
