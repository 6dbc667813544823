#include "reconcile/missing_files.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "reconcile/listed_names.h"

namespace velto {
namespace {

constexpr std::size_t kKeyLength = 12;
constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// The first item of the line: a quoted one's text, else up to the first comma.
std::string_view FirstItem(std::string_view line, bool& quoted) {
  quoted = !line.empty() && line.front() == '"';
  if (quoted) {
    const std::size_t close = line.find('"', 1);
    return line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  }
  return line.substr(0, line.find(','));
}

// The whole number that follows the name, when one does: digits after blanks, ended by a
// blank, a tab, a comma or the line's end.
std::optional<std::uint64_t> SizeAfter(std::string_view rest) {
  std::size_t at = 0;
  while (at < rest.size() && IsBlank(rest[at])) ++at;
  if (at == 0 && !rest.empty()) return std::nullopt;
  std::uint64_t size = 0;
  std::size_t digits = 0;
  for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; ++at, ++digits) {
    if (digits == 19) return std::nullopt;
    size = size * 10 + static_cast<std::uint64_t>(rest[at] - '0');
  }
  if (digits == 0) return std::nullopt;
  if (at < rest.size() && !IsBlank(rest[at]) && rest[at] != ',') return std::nullopt;
  return size;
}

ListedLine ReadLine(std::string_view line, std::size_t number) {
  bool quoted = false;
  const std::string_view item = FirstItem(line, quoted);
  ListedLine listed;
  listed.line = number;
  const std::size_t word = quoted ? item.size() : std::min(item.find_first_of(" \t"), item.size());
  listed.name = std::string(item.substr(0, word));
  const std::size_t after = quoted ? std::min(item.size() + 2, line.size()) : word;
  listed.size = SizeAfter(line.substr(after));
  // As the reader keeps it: the key, and the head after leading blanks, at most 256 bytes.
  listed.item.key = std::string(item.substr(0, ListingReader::kKeyLength));
  const std::size_t lead = std::min(item.find_first_not_of(" \t"), item.size());
  listed.item.head = std::string(item.substr(lead, ListingReader::kHeadLength));
  listed.item.place = ItemPlace::BeginsLine;
  return listed;
}

}  // namespace

std::vector<ListedLine> ListedLines(std::string_view listing) {
  listing = listing.substr(0, listing.find(kCtrlZ));
  std::vector<ListedLine> lines;
  std::size_t number = 1;
  while (!listing.empty()) {
    if (listing.starts_with(kByteOrderMark)) listing.remove_prefix(kByteOrderMark.size());
    const std::size_t end = std::min(listing.find_first_of("\r\n"), listing.size());
    const std::string_view line = listing.substr(0, end);
    if (!line.empty() && !IsBlank(line.front()) && line.front() != '|') {
      ListedLine listed = ReadLine(line, number);
      if (!listed.name.empty()) lines.push_back(std::move(listed));
    }
    std::size_t next = end;
    if (next < listing.size()) {
      // CR LF is one line end, and so are CR and LF alone.
      if (listing[next++] == '\r' && next < listing.size() && listing[next] == '\n') ++next;
    }
    listing.remove_prefix(next);
    ++number;
  }
  return lines;
}

namespace {

// The walked file the line lists, by the listing's rule: a look-alike only by its own
// spelling, any other by its name ignoring case. Null when none.
const WalkedFile* FileListedBy(const ListedLine& line, const WalkedFiles& walked) {
  const WalkedFile* listed = nullptr;
  NamesListedBy(line.item).ForEach([&](std::string_view name) {
    if (listed != nullptr) return;
    const auto found = walked.find(Upper(name));
    if (found == walked.end()) return;
    for (const WalkedFile& file : found->second) {
      if (file.spelled.empty() || file.spelled == name) {
        listed = &file;
        return;
      }
    }
  });
  return listed;
}

}  // namespace

std::vector<std::string> MissingSection(const std::vector<ListedLine>& listed,
                                        const WalkedFiles& walked) {
  std::vector<std::string> body;
  for (const ListedLine& line : listed) {
    const WalkedFile* file = FileListedBy(line, walked);
    if (file != nullptr && (!line.size || *line.size == file->size)) continue;
    std::string text = line.name;
    if (text.size() < kKeyLength) text.append(kKeyLength - text.size(), ' ');
    text += "  line " + std::to_string(line.line);
    if (file != nullptr) {
      text += "  size " + std::to_string(*line.size) + " -> " + std::to_string(file->size);
    }
    body.push_back(std::move(text));
  }
  if (body.empty()) body.emplace_back("Nothing Missing");
  return body;
}

std::vector<std::string> MissingSectionLines(const std::vector<std::string>& body) {
  const std::string rule(80, '-');
  std::vector<std::string> lines = {
      "The Following Files In The RBBS Directory Listing But Not In The Dos Directory", rule};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back(rule);
  return lines;
}

}  // namespace velto
