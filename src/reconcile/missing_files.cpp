#include "reconcile/missing_files.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "reconcile/listed_names.h"
#include "reconcile/report_fields.h"

namespace velto {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A quoted name, judged once the item after it shows whether it has a size column.
struct QuotedName {
  std::string name;
  std::size_t line = 0;
  ListingItem item;
};

// The whole number `text` begins with, ended by a blank, a tab or the text's end (when that
// ends the number).
std::optional<std::uint64_t> WholeNumber(std::string_view text, TextEnd end) {
  std::uint64_t size = 0;
  std::size_t at = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (at == 19) return std::nullopt;
    size = size * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == 0) return std::nullopt;
  if (at == text.size() ? end == TextEnd::MayGoOn : !IsBlank(text[at])) return std::nullopt;
  return size;
}

// The walked file the line lists, by the listing's rule: a look-alike only by its own
// spelling, any other by its name ignoring case. Null when none.
const WalkedFile* FileListedBy(const ListingItem& item, const WalkedFiles& walked,
                               const CaseRule& rule) {
  const WalkedFile* listed = nullptr;
  NamesListedBy(item).ForEach([&](std::string_view name) {
    if (listed != nullptr) return;
    const auto found = walked.find(CaseKey(name, rule));
    if (found == walked.end()) return;
    for (const WalkedFile& file : found->second) {
      const NameLookup lookup = LookupOf(found->first, file.spelled);
      if (SameLetters(name, lookup.name, lookup.letter_case, rule)) {
        listed = &file;
        return;
      }
    }
  });
  return listed;
}

// The walked files and the case rule they are looked up by.
struct Walked {
  const WalkedFiles& files;
  const CaseRule& rule;
};

// The section's line for the listed name, when it is gone or changed.
void Judge(std::string_view name, std::size_t line, std::optional<std::uint64_t> size,
           const ListingItem& item, const Walked& walked, std::vector<std::string>& body) {
  const WalkedFile* file = FileListedBy(item, walked.files, walked.rule);
  const bool link = file != nullptr && file->as == WalkedAs::Link;
  if (file != nullptr && !link && (!size || *size == file->size)) return;
  std::string& text = body.emplace_back(NameField(NameAsSpelled(name)));
  text += "  line ";
  text += std::to_string(line);
  if (link) {
    text += "  replaced by a link";
  } else if (file != nullptr) {
    text += "  size ";
    text += std::to_string(*size);
    text += " -> ";
    text += std::to_string(file->size);
  }
}

// How the item's kept text ends.
TextEnd EndOf(const ListingItem& item, const ItemStart& start) {
  return item.head.size() == ListingReader::kHeadLength || start.ended_by_comma
             ? TextEnd::MayGoOn
             : TextEnd::EndsNumber;
}

}  // namespace

std::optional<std::uint64_t> SizeColumn(std::string_view rest, TextEnd end) {
  const std::size_t at = std::min(rest.find_first_not_of(" \t"), rest.size());
  if (at == 0) return std::nullopt;
  return WholeNumber(rest.substr(at), end);
}

std::vector<std::string> MissingSection(ListingReader& reader, const WalkedFiles& files,
                                        const CaseRule& rule) {
  const Walked walked{files, rule};
  std::vector<std::string> body;
  std::optional<QuotedName> quoted;
  while (!reader.AtEnd()) {
    const ListingItem& item = reader.ReadItem();
    const ItemStart& start = reader.Start();
    if (quoted) {
      // A quoted name's size column is the item after it in its line.
      std::optional<std::uint64_t> size;
      if (item.place == ItemPlace::InLine && start.line == quoted->line) {
        size = WholeNumber(item.head, EndOf(item, start));
      }
      Judge(quoted->name, quoted->line, size, quoted->item, walked, body);
      quoted.reset();
    }
    if (item.place != ItemPlace::BeginsLine || start.first_byte == ' ' ||
        start.first_byte == '\t' || start.first_byte == '|') {
      continue;
    }
    const std::string_view head = item.head;
    if (start.first_byte == '"') {
      // Its size column is the item after it, but not one after a comma.
      if (!head.empty() && !start.ended_by_comma) {
        quoted = QuotedName{item.head, start.line, item};
      } else if (!head.empty()) {
        Judge(head, start.line, std::nullopt, item, walked, body);
      }
      continue;
    }
    const std::size_t word = FirstWordLength(head);
    if (word == 0) continue;
    Judge(head.substr(0, word), start.line, SizeColumn(head.substr(word), EndOf(item, start)), item,
          walked, body);
  }
  if (quoted) Judge(quoted->name, quoted->line, std::nullopt, quoted->item, walked, body);
  if (body.empty()) body.emplace_back("Nothing Missing");
  return body;
}

std::vector<std::string> MissingSectionLines(std::vector<std::string> body) {
  // The body's lines are moved, not copied: a listing of a million gone files makes as many.
  body.insert(body.begin(),
              {"The Following Files In The RBBS Directory Listing But Not In The Dos Directory",
               kReportRule});
  body.push_back(kReportRule);
  return body;
}

}  // namespace velto
