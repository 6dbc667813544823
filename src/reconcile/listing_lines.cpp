#include "reconcile/listing_lines.h"

#include <algorithm>

#include "dosservice/date_time_fields.h"
#include "platform/dos_names.h"
#include "reconcile/listing_reader.h"
#include "reconcile/report_fields.h"

namespace velto {
namespace {

constexpr std::size_t kSizeColumns = 9;
// Where a continuation line's "| " begins: the description column of the listing's lines.
constexpr std::size_t kContinuationIndent = 32;

}  // namespace

std::string_view UnholdableName(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name.front() == ' ') return "a leading blank";
  if (name.back() == ' ') return "a trailing blank";
  // The reader skips a byte order mark at a line start: the line would list another name.
  if (name.starts_with(kByteOrderMark)) return "a byte order mark at its start";
  // A line lists the name up to its first blank: "SETUP.EXE V2" would list SETUP.EXE too.
  if (name.find(' ') != std::string_view::npos) return "a blank";
  for (const char c : name) {
    if (c == ',') return "a comma";
    if (c == '"') return "a double quote";
  }
  // C0 and C1 controls alike, as the report shows them: each one a "?" there.
  const std::string given = NameAsGiven(name);
  if (given != InCapitals(name)) return "a control character";
  return {};
}

bool NamedAsArchive(std::string_view name) {
  static constexpr std::string_view kEndings[] = {".ZIP", ".7Z",  ".RAR", ".LZH", ".LHA",
                                                  ".ARJ", ".CAB", ".TAR", ".TGZ", ".GZ",
                                                  ".BZ2", ".XZ",  ".ZST", ".TBZ", ".TXZ"};
  const std::string upper = InCapitals(name.substr(name.size() > 4 ? name.size() - 4 : 0));
  return std::any_of(std::begin(kEndings), std::end(kEndings),
                     [&](std::string_view ending) { return upper.ends_with(ending); });
}

std::string ListingLines(const LinesEntry& entry, const std::vector<std::string>& description,
                         std::string_view line_end) {
  std::string out;
  out += NameField(entry.name);
  out += ' ';
  const std::string size = std::to_string(entry.size);
  if (size.size() < kSizeColumns) out.append(kSizeColumns - size.size(), ' ');
  out += size;
  out += "  ";
  out += TwoDigits(entry.date.month);
  out += '-';
  out += TwoDigits(entry.date.day);
  out += '-';
  out += TwoDigits(entry.date.year % 100);
  if (!description.empty()) {
    out += "  ";
    out += description.front();
  }
  out += line_end;
  for (std::size_t i = 1; i < description.size(); ++i) {
    out.append(kContinuationIndent, ' ');
    out += description[i].empty() ? "|" : "| " + description[i];
    out += line_end;
  }
  return out;
}

std::unordered_set<std::string> NamesWithLines(std::string_view text) {
  std::unordered_set<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    // A last line without its line end is torn (a write cut short): no line it holds.
    if (end == std::string_view::npos) break;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.front() == '|') {
      continue;
    }
    names.emplace(line.substr(0, line.find_first_of(" \t")));
  }
  return names;
}

std::string_view ListingLineEnd(std::string_view first_bytes) {
  const std::size_t end = first_bytes.find_first_of("\r\n");
  if (end != std::string_view::npos && first_bytes[end] == '\r' && end + 1 < first_bytes.size() &&
      first_bytes[end + 1] == '\n') {
    return "\r\n";
  }
  return "\n";
}

}  // namespace velto
