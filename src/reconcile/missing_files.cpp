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

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A quoted name, judged once the item after it shows whether it has a size column.
struct QuotedName {
  std::size_t line = 0;
  ListingItem item;
};

// The whole number `text` begins with, ended by a blank or a tab; its length in `digits`.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::size_t& digits) {
  std::uint64_t size = 0;
  std::size_t at = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    if (at == 19) return std::nullopt;
    size = size * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == 0 || at == text.size() || !IsBlank(text[at])) return std::nullopt;
  digits = at;
  return size;
}

// Whether `text` is `count` digits from `at` on, making a number from `low` to `high`.
bool DigitsAt(std::string_view text, std::size_t at, std::size_t count, int low, int high) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t n = at; n < at + count; ++n) {
    if (!IsDigit(text[n])) return false;
    value = value * 10 + (text[n] - '0');
  }
  return value >= low && value <= high;
}

// Whether `text` is a month's three letters from `at` on (JAN to DEC, in either case).
bool MonthAt(std::string_view text, std::size_t at) {
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (at + 3 > text.size()) return false;
  const std::string_view letters = text.substr(at, 3);
  return std::any_of(std::begin(kMonths), std::end(kMonths), [letters](std::string_view month) {
    return EqualIgnoringAsciiCase(letters, month);
  });
}

// The length of the date `text` begins with (MM-DD-YY, MM/DD/YY, MM-DD-YYYY or DD-MMM-YY, as
// RBBS and PCBoard write them); 0 when it begins with none.
std::size_t DateLength(std::string_view text) {
  const auto at = [text](std::size_t n) { return n < text.size() ? text[n] : '\0'; };
  if (DigitsAt(text, 0, 2, 1, 31) && at(2) == '-' && MonthAt(text, 3) && at(6) == '-' &&
      DigitsAt(text, 7, 2, 0, 99)) {
    return 9;
  }
  if (!DigitsAt(text, 0, 2, 1, 12) || !DigitsAt(text, 3, 2, 1, 31)) return 0;
  const char mark = at(2);
  if ((mark != '-' && mark != '/') || at(5) != mark) return 0;
  if (mark == '-' && DigitsAt(text, 6, 4, 0, 9999)) return 10;
  return DigitsAt(text, 6, 2, 0, 99) ? 8 : 0;
}

// The size column at the start of `text`: a whole number, blanks or tabs, and a date ended by
// a blank, a tab or the end of the text when that end is EndsNumber.
std::optional<std::uint64_t> DatedNumber(std::string_view text, TextEnd end) {
  std::size_t digits = 0;
  const std::optional<std::uint64_t> size = WholeNumber(text, digits);
  if (!size) return std::nullopt;
  const std::string_view after =
      text.substr(std::min(text.find_first_not_of(" \t", digits), text.size()));
  const std::size_t date = DateLength(after);
  if (date == 0) return std::nullopt;
  if (date == after.size() ? end == TextEnd::MayGoOn : !IsBlank(after[date])) return std::nullopt;
  return size;
}

// The file a line stands for, and the name of the line that lists it.
struct Described {
  const WalkedFile* file = nullptr;
  std::string_view name;
};

// The walked files and the case rule they are looked up by.
struct Walked {
  const WalkedFiles& files;
  const CaseRule& rule;
};

// The walked file listed by `name` under the look-alike rule: a look-alike only by its own
// spelling, any other by its name ignoring case by the rule. Null when none.
const WalkedFile* WalkedFileNamed(std::string_view name, const Walked& walked) {
  const auto found = walked.files.find(CaseKey(name, walked.rule));
  if (found == walked.files.end()) return nullptr;
  for (const WalkedFile& file : found->second) {
    const NameLookup lookup = LookupOf(found->first, file.spelled);
    if (SameLetters(name, lookup.name, lookup.letter_case, walked.rule)) return &file;
  }
  return nullptr;
}

// The file the line describes: the longest of its beginnings that is a walked file, else the
// file its 12-column key lists; none when neither is.
Described DescribedBy(const ListingItem& item, const Walked& walked) {
  const ListedNames names = NamesListedBy(item);
  Described described;
  names.ForEachBeginning([&](std::string_view name) {
    if (const WalkedFile* file = WalkedFileNamed(name, walked)) described = {file, name};
  });
  if (described.file != nullptr) return described;
  const std::string_view field_name = names.FieldName();
  if (!field_name.empty()) described = {WalkedFileNamed(field_name, walked), field_name};
  return described;
}

// Whether a first word can name a file: it holds a letter or a digit (a rule of "=====",
// "***" or "----" does not).
bool CanNameAFile(std::string_view first_word) {
  return std::any_of(first_word.begin(), first_word.end(), [](char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The section's line for a line whose name is `name`, when the file it describes is gone
// (`file` null), is now a stranger's link, or has another size than its size column.
void Judge(std::string_view name, std::size_t line, const WalkedFile* file,
           std::optional<std::uint64_t> size, std::vector<std::string>& body) {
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

// An unquoted line's judgement: the file it describes, by the name that lists it, its size
// column after that name; gone under its first word.
void JudgeLine(const ListingItem& item, const ItemStart& start, const Walked& walked,
               std::vector<std::string>& body) {
  const std::string_view head = item.head;
  const std::string_view first_word = head.substr(0, FirstWordLength(head));
  if (!CanNameAFile(first_word)) return;
  const Described described = DescribedBy(item, walked);
  if (described.file == nullptr) {
    Judge(first_word, start.line, nullptr, std::nullopt, body);
    return;
  }
  const std::string_view rest = head.substr(described.name.size());
  Judge(described.name, start.line, described.file, SizeColumn(rest, EndOf(item, start)), body);
}

}  // namespace

std::optional<std::uint64_t> SizeColumn(std::string_view rest, TextEnd end) {
  const std::size_t at = std::min(rest.find_first_not_of(" \t"), rest.size());
  if (at == 0) return std::nullopt;
  return DatedNumber(rest.substr(at), end);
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
        size = DatedNumber(item.head, EndOf(item, start));
      }
      const Described described = DescribedBy(quoted->item, walked);
      Judge(quoted->item.head, quoted->line, described.file, size, body);
      quoted.reset();
    }
    if (item.place != ItemPlace::BeginsLine || start.first_byte == ' ' ||
        start.first_byte == '\t' || start.first_byte == '|') {
      continue;
    }
    if (start.first_byte != '"') {
      JudgeLine(item, start, walked, body);
      continue;
    }
    // A quoted name is its text whole; its size column is the item after it, but not one
    // after a comma.
    const std::string_view head = item.head;
    if (head.empty() || !CanNameAFile(head.substr(0, FirstWordLength(head)))) continue;
    if (!start.ended_by_comma) {
      quoted = QuotedName{start.line, item};
    } else {
      Judge(head, start.line, DescribedBy(item, walked).file, std::nullopt, body);
    }
  }
  if (quoted) {
    Judge(quoted->item.head, quoted->line, DescribedBy(quoted->item, walked).file, std::nullopt,
          body);
  }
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
