#include <regex>

#include "e2e_support.h"
#include "report.h"

namespace velto::e2e {
namespace {

// The date and time of H1 and F2: MM-DD-YYYY, four blanks, HH:MM:SS.
const std::regex kStamp(R"((\d\d)-(\d\d)-(\d{4})    (\d\d):(\d\d):(\d\d))");

// The fixed texts of a block.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTitle =
    "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing";
const std::string kRule(80, '-');

// Whether the stamp's fields make a local time in [not_before, not_after + 1]: the report rounds
// to the nearest second, so its stamp may lie up to half a second after the run's end.
::testing::AssertionResult StampInRange(const std::smatch& match, std::time_t not_before,
                                        std::time_t not_after) {
  const auto field = [&](int i) { return std::stoi(match[i].str()); };
  const int month = field(1), day = field(2), year = field(3);
  const int hour = field(4), minute = field(5), second = field(6);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return ::testing::AssertionFailure() << "not a date and time: " << match[0];
  }
  const std::time_t stamp = LocalTime(year, month, day, hour, minute, second);
  if (stamp < not_before || stamp > not_after + 1) {
    return ::testing::AssertionFailure() << "stamp " << match[0] << " lies outside the run ("
                                         << not_after - not_before << " s long)";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

std::string ExpectedHeader(std::string_view scan_path, std::string_view listing_path) {
  std::string block;
  block.append(kMaskedStamp).append(kLineEnd);
  block.append("DOS Directory                  - ").append(scan_path).append(kLineEnd);
  block.append("To RBBS File Directory Listing - ").append(listing_path).append(kLineEnd);
  block.append(kTitle).append(kLineEnd);
  block.append(kRule).append(kLineEnd);
  return block;
}

std::string ExpectedBlock(std::string_view scan_path, std::string_view listing_path,
                          const std::vector<std::string>& body) {
  std::string block = ExpectedHeader(scan_path, listing_path);
  for (const std::string& line : body) block.append(line).append(kLineEnd);
  block.append(kRule).append(kLineEnd);
  block.append("Report Completed - ").append(kMaskedStamp).append(kLineEnd);
  block.append(" ").append(kLineEnd);
  return block;
}

::testing::AssertionResult MaskStamps(const std::string& report, std::time_t not_before,
                                      std::time_t not_after, std::string& masked) {
  masked.clear();
  // A block begins wherever the old report left off, so H1 need not begin a line.
  auto from = report.cbegin();
  std::smatch match;
  while (std::regex_search(from, report.cend(), match, kStamp)) {
    const auto in_range = StampInRange(match, not_before, not_after);
    if (!in_range) return in_range;
    masked.append(from, match[0].first).append(kMaskedStamp);
    from = match[0].second;
  }
  masked.append(from, report.cend());
  return ::testing::AssertionSuccess();
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = bytes.find(kLineEnd);
    if (end == std::string_view::npos) break;
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + kLineEnd.size());
  }
  lines.emplace_back(bytes);
  return lines;
}

::testing::AssertionResult IsFailureReport(std::string_view out, std::string_view message,
                                           int label) {
  const std::string head = "\r\n" + std::string(message) + " in line " + std::to_string(label) +
                           " of module VELTO    at address ";
  static const std::regex kAddressAndEnd("[0-9A-F]{4}:[0-9A-F]{4}\r\n");
  const bool matches = out.size() == head.size() + 11 && out.substr(0, head.size()) == head &&
                       std::regex_match(std::string(out.substr(head.size())), kAddressAndEnd);
  if (matches) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected:\n"
                                       << Visible(head) << "XXXX:XXXX\\r\\n\nactual:\n"
                                       << Visible(out);
}

std::string FailureAddress(std::string_view out) {
  constexpr std::string_view kAt = " at address ";
  const size_t at = out.find(kAt);
  if (at == std::string_view::npos || out.size() < at + kAt.size() + 9) return {};
  return std::string(out.substr(at + kAt.size(), 9));
}

}  // namespace velto::e2e
