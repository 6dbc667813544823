// The description extractor under any archive: libarchive's reading of the description
// member, then the rules that make listing lines of it.

#include <string>

#include "checks.h"
#include "platform/archive_reader.h"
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
  for (const std::string& line : lines) {
    Require(line.size() <= kDescriptionWidth, "a description line wider than 45");
    Require(line.empty() || line.back() != ' ', "a trailing blank");
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      RequireThat(byte >= 0x20 && byte != 0x7F && c != ',' && c != '"',
                  [&] { return "byte " + std::to_string(byte) + " in " + Printable(line); });
    }
  }
  Require(lines.empty() || !lines.front().empty(), "an empty first line");
  Require(lines.empty() || !lines.back().empty(), "an empty last line");
}

}  // namespace velto::fuzz
