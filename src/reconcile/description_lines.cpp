#include "reconcile/description_lines.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace velto {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kBell = 0x07;
// The first byte of U+0080 to U+009F in UTF-8, the C1 controls.
constexpr unsigned char kC1Lead = 0xC2;

unsigned char ByteAt(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

bool IsC0Control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

bool IsC1Byte(unsigned char c) {
  return c >= 0x80 && c <= 0x9F;
}

// Whether a C1 control written in UTF-8 (C2 80 to C2 9F) begins `text` at `at`.
bool IsC1At(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && ByteAt(text, at) == kC1Lead && IsC1Byte(ByteAt(text, at + 1));
}

// The length of a CSI sequence's body after its opening (ESC [ or C2 9B): parameter and
// intermediate bytes, then a final byte; a body cut by the end of the text runs to the end.
std::size_t CsiBodyLength(std::string_view body) {
  std::size_t at = 0;
  while (at < body.size() && ByteAt(body, at) >= 0x20 && ByteAt(body, at) <= 0x3F) ++at;
  if (at < body.size() && ByteAt(body, at) >= 0x40 && ByteAt(body, at) <= 0x7E) ++at;
  return at;
}

// The length of a string's payload and its end after its opening (OSC, DCS, SOS, PM, APC): up
// to BEL, ESC \ or ST in UTF-8 (C2 9C); an unterminated string runs to the end of the text.
std::size_t StringBodyLength(std::string_view body) {
  for (std::size_t at = 0; at < body.size(); ++at) {
    const unsigned char c = ByteAt(body, at);
    if (c == kBell) return at + 1;
    if (at + 1 < body.size() && ((c == kEscape && body[at + 1] == '\\') ||
                                 (c == kC1Lead && ByteAt(body, at + 1) == 0x9C))) {
      return at + 2;
    }
  }
  return body.size();
}

// The length of the ESC sequence at the start of `text` (which begins with ESC): a CSI; a
// string (ESC ], P, X, ^ or _); a designation or another sequence of intermediates (0x20 to
// 0x2F) and a final byte; ESC and one byte; else ESC alone, the byte after it judged on its own.
std::size_t EscapeLength(std::string_view text) {
  if (text.size() < 2) return text.size();
  const unsigned char next = ByteAt(text, 1);
  switch (next) {
    case '[':
      return 2 + CsiBodyLength(text.substr(2));
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return 2 + StringBodyLength(text.substr(2));
    default:
      break;
  }
  std::size_t at = 1;
  while (at < text.size() && ByteAt(text, at) >= 0x20 && ByteAt(text, at) <= 0x2F) ++at;
  if (at < text.size() && ByteAt(text, at) >= 0x30 && ByteAt(text, at) <= 0x7E) ++at;
  return at;
}

// The length of the C1 control at the start of `text` (C2 80 to C2 9F): CSI (9B) and the
// strings OSC (9D), DCS (90), SOS (98), PM (9E) and APC (9F) with their bodies, else the two.
std::size_t C1Length(std::string_view text) {
  switch (ByteAt(text, 1)) {
    case 0x9B:
      return 2 + CsiBodyLength(text.substr(2));
    case 0x9D:
    case 0x90:
    case 0x98:
    case 0x9E:
    case 0x9F:
      return 2 + StringBodyLength(text.substr(2));
    default:
      return 2;
  }
}

// The length of the control or sequence that begins `text`, 0 when its first byte is kept.
std::size_t ControlLength(std::string_view text) {
  const unsigned char c = ByteAt(text, 0);
  if (c == kEscape) return EscapeLength(text);
  if (IsC1At(text, 0)) return C1Length(text);
  return IsC0Control(c) ? 1 : 0;
}

// Appends a kept byte. A lone C2 kept before a byte 128 to 159 kept would reach a terminal as
// the C1 control they spell once the bytes between them are gone: both are dropped.
void AppendKept(std::string& line, char c) {
  if (IsC1Byte(static_cast<unsigned char>(c)) && !line.empty() &&
      static_cast<unsigned char>(line.back()) == kC1Lead) {
    line.pop_back();
    return;
  }
  line += c == '\t' ? ' ' : c == ',' ? ';' : c == '"' ? '\'' : c;
}

// The text up to its first Ctrl-Z, split at its line ends, without its controls.
std::vector<std::string> CleanLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(static_cast<char>(kCtrlZ)));
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < bytes.size();) {
    const char c = bytes[at];
    if (c == '\r' || c == '\n') {
      ++at;
      if (c == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
      lines.emplace_back();
    } else if (const std::size_t control = c == '\t' ? 0 : ControlLength(bytes.substr(at));
               control > 0) {
      at += control;
    } else {
      AppendKept(lines.back(), c);
      ++at;
    }
  }
  return lines;
}

// Where a line is cut to kDescriptionWidth characters: at that many bytes, or in UTF-8 where
// the code point after that many begins.
std::size_t CutAt(std::string_view line, bool utf8) {
  if (!utf8) return std::min(line.size(), kDescriptionWidth);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const bool starts_character = (ByteAt(line, at) & 0xC0) != 0x80;
    if (starts_character && characters++ == kDescriptionWidth) return at;
  }
  return line.size();
}

}  // namespace

std::vector<std::string> DescriptionLines(std::string_view bytes) {
  std::vector<std::string> lines = CleanLines(bytes);
  const bool utf8 = std::all_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return IsValidUtf8(line); });
  for (std::string& line : lines) {
    line.resize(CutAt(line, utf8));
    line.erase(line.find_last_not_of(' ') + 1);
  }
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return !line.empty(); });
  lines.erase(lines.begin(), first);
  if (lines.size() > kDescriptionLines) lines.resize(kDescriptionLines);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace velto
