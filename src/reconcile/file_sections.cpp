#include "reconcile/file_sections.h"

#include "reconcile/report_fields.h"

namespace velto {
namespace {

// The tag's columns in a board run's lines.
constexpr std::size_t kTagWidth = 16;

const std::string kCopiesTitle = "The Following Files Hold The Same Bytes As Another File";
const std::string kFutureTitle = "The Following Files Are Dated In The Future";

// Title, rule, the body or the line that says it is empty, rule.
std::vector<std::string> Section(const std::string& title, std::vector<std::string> body,
                                 std::string_view empty) {
  body.insert(body.begin(), {title, kReportRule});
  if (body.size() == 2) body.emplace_back(empty);
  body.push_back(kReportRule);
  return body;
}

}  // namespace

std::string SectionLine(const std::string* tag, std::string_view body) {
  std::string line;
  if (tag) {
    line = *tag;
    if (line.size() < kTagWidth) line.resize(kTagWidth, ' ');
  }
  line += body;
  return line;
}

std::vector<std::string> CopiesSectionLines(const std::vector<CopyCandidate>& files,
                                            const CopyGroups& found) {
  std::vector<std::string> body;
  for (const std::vector<std::size_t>& group : found.groups) {
    const CopyCandidate& first = files[group.front()];
    const std::string same_as =
        "  same as " + (first.tag ? *first.tag + " " : std::string()) + std::string(first.Shown());
    for (const std::size_t i : group) {
      const CopyCandidate& file = files[i];
      std::string fields = NameAndSizeFields(file.Shown(), file.size);
      if (i != group.front()) fields += same_as;
      body.push_back(SectionLine(file.tag, fields));
    }
  }
  return Section(kCopiesTitle, std::move(body), "Nothing Copied");
}

std::vector<std::string> FutureSectionLines(const std::vector<FutureFile>& files) {
  std::vector<std::string> body;
  body.reserve(files.size());
  for (const FutureFile& file : files) {
    body.push_back(
        SectionLine(file.tag, EntryLineText({file.shown, file.size, file.date, file.time})));
  }
  return Section(kFutureTitle, std::move(body), "Nothing Dated In The Future");
}

}  // namespace velto
