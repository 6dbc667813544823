// The description extractor under any archive: libarchive's reading of the description
// member, then the rules that make listing lines of it.

#include <algorithm>
#include <string>

#include "checks.h"
#include "platform/archive_reader.h"
#include "platform/dos_names.h"
#include "property.h"
#include "reconcile/listing_lines.h"

namespace velto::fuzz {

void CheckArchiveDescription(std::string_view bytes) {
  const ArchiveDescription found = DescribeArchiveBytes(bytes);
  Require(found.bytes.size() <= kDescriptionBytes, "more than 64 KiB of description read");
  Require(!(found.found && !found.trouble.empty()), "a description and a trouble at once");
  Require(found.found || found.bytes.empty(), "bytes without a description");
  Require(!found.found || found.archive, "a description outside an archive");
  const std::vector<std::string> lines = DescriptionLines(found.found ? found.bytes : bytes);
  Require(lines.size() <= kDescriptionLines, "more than 10 description lines");
  // 45 characters: code points when every line is UTF-8, else bytes (code page 437).
  const bool utf8 = std::all_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return IsValidUtf8(line); });
  for (const std::string& line : lines) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
      const auto byte = static_cast<unsigned char>(line[at]);
      if (!utf8 || (byte & 0xC0) != 0x80) ++width;
      RequireThat(byte >= 0x20 && byte != 0x7F && line[at] != ',' && line[at] != '"',
                  [&] { return "byte " + std::to_string(byte) + " in " + Printable(line); });
      const auto next = at + 1 < line.size() ? static_cast<unsigned char>(line[at + 1]) : 0;
      RequireThat(!(byte == 0xC2 && next >= 0x80 && next <= 0x9F),
                  [&] { return "a C1 control in UTF-8 in " + Printable(line); });
    }
    RequireThat(width <= kDescriptionWidth,
                [&] { return "a description line wider than 45: " + Printable(line); });
    Require(line.empty() || line.back() != ' ', "a trailing blank");
  }
  Require(lines.empty() || !lines.front().empty(), "an empty first line");
  Require(lines.empty() || !lines.back().empty(), "an empty last line");
}

}  // namespace velto::fuzz
