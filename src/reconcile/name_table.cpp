#include "reconcile/name_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/failure_text.h"
#include "reconcile/listing_heads.h"
#include "reconcile/listing_reader.h"
#include "reconcile/listing_text.h"
#include "reconcile/path_rule.h"

namespace velto {

namespace {

constexpr char kBlank = ' ';

}  // namespace

void NameTable::Clear() {
  CompareBy(rule_);
}

void NameTable::CompareBy(CaseRule rule) {
  rule_ = rule;
  names_.Clear(rule);
  rests_.Clear();
  stored_ = 0;
  naming_ = 0;
  rest_bytes_ = 0;
  source_.reset();
  asked_ = false;
  read_back_ = false;
}

bool NameTable::Store(const ListingItem& item, std::uint64_t offset) {
  if (stored_ == capacity_) return false;
  const ListedNames names = NamesListedBy(item);
  std::string_view field_name;
  NameArena::Ref field_ref = 0;
  if (!names.field.empty()) {
    // A field lists its name followed by any blanks: it is kept as that name.
    field_name = names.FieldName();
    // Appended: the index places the names in bulk at the first lookup.
    field_ref = names_.Append(field_name);
    if (field_ref == 0) return false;
    names_.AddFlags(field_ref, kFieldName);
  }
  if (!names.beginnings_of.empty()) {
    if (!AddHead(names.beginnings_of, field_name, field_ref, offset)) return false;
  }
  ++stored_;
  if (!field_name.empty() || FirstWordLength(names.beginnings_of) != 0) ++naming_;
  return true;
}

bool NameTable::AddHead(std::string_view head, std::string_view field_name,
                        NameArena::Ref field_ref, std::uint64_t offset) {
  const std::size_t word = FirstWordLength(head);
  if (word == 0 || word > ListingReader::kLongestName) return true;  // it lists no name
  // Mostly the first word is the field's name: "FOO.ZIP     1024" stores FOO.ZIP once.
  const std::string_view first_word = head.substr(0, word);
  const NameArena::Ref ref =
      field_ref != 0 && first_word == field_name ? field_ref : names_.Append(first_word);
  if (ref == 0) return false;
  names_.AddFlags(ref, kFirstWord);
  // Every beginning longer than the first word is the first word and a beginning of the rest.
  const std::string_view rest = head.substr(word, ListingReader::kLongestName + 1 - word);
  if (rest.empty()) return true;
  const std::uint32_t kept = KeepRest(rest, offset);
  if (kept == 0) return false;
  names_.AddValue(ref, kept);
  return true;
}

std::uint32_t NameTable::KeepRest(std::string_view rest, std::uint64_t offset) {
  const std::size_t bytes = 1 + rest.size();
  if (source_ != nullptr && !asked_ && rest_bytes_ + bytes > rests_in_memory_) {
    asked_ = true;
    read_back_ = source_->CanReadAgain();
  }
  if (read_back_ && offset < kInListing - 2) return kInListing | static_cast<std::uint32_t>(offset);
  if (!rests_.HasRoomFor(bytes)) return 0;
  const std::uint32_t at = rests_.Take(bytes);
  if (at + 1 >= kInListing) return 0;
  char* record = rests_.At(at);
  record[0] = static_cast<char>(rest.size());
  std::memcpy(record + 1, rest.data(), rest.size());
  rest_bytes_ += bytes;
  return at + 1;
}

bool NameTable::Lists(std::string_view name, LetterCase letter_case) const {
  if (!name.empty() && name.size() <= ListingReader::kKeyLength &&
      FirstWordLength(name) == name.size()) {
    // A short name of one word (most names) is its own field's name and its own first word:
    // one lookup answers both.
    return AnySpelling(name, letter_case, [this](NameArena::Ref ref) {
      return (names_.Flags(ref) & (kFieldName | kFirstWord)) != 0;
    });
  }
  return FieldListed(name, letter_case) || BeginningListed(name, letter_case);
}

bool NameTable::FieldListed(std::string_view name, LetterCase letter_case) const {
  if (name.size() > ListingReader::kKeyLength) return false;
  // The field lists the name when both are the same text followed by blanks.
  const std::size_t kept = name.find_last_not_of(kBlank);
  const std::string_view bare = name.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  return AnySpelling(bare, letter_case,
                     [this](NameArena::Ref ref) { return (names_.Flags(ref) & kFieldName) != 0; });
}

bool NameTable::BeginningListed(std::string_view name, LetterCase letter_case) const {
  // Only words joined by single blanks are beginnings: the rests then only need to begin with
  // the name's rest.
  if (!IsJoinedWords(name)) return false;
  const std::size_t word = FirstWordLength(name);
  if (word == 0) return false;
  const std::string_view rest = name.substr(word);
  // The places of the rests kept in the listing, of every spelling: read back together.
  std::vector<std::uint64_t> in_listing;
  // The first word of a head is always followed by a blank, a tab or the head's end.
  const auto lists = [&](NameArena::Ref ref) {
    if ((names_.Flags(ref) & kFirstWord) == 0) return false;
    return rest.empty() || RestsList(ref, rest, letter_case, in_listing);
  };
  if (AnySpelling(name.substr(0, word), letter_case, lists)) return true;
  if (in_listing.empty()) return false;
  // In the order of the listing; all of one first word, its spellings equal ignoring case.
  std::sort(in_listing.begin(), in_listing.end());
  return source_->AnyHead(in_listing, name.substr(0, word), [&](std::string_view head) {
    const std::string_view text = head.substr(word);
    return BeginningLists(text.substr(0, ListingReader::kLongestName + 1 - word), rest, letter_case,
                          rule_);
  });
}

bool NameTable::RestsList(NameArena::Ref ref, std::string_view rest, LetterCase letter_case,
                          std::vector<std::uint64_t>& in_listing) const {
  return names_.AnyValue(ref, [&](std::uint32_t kept) {
    if ((kept & kInListing) != 0) {
      in_listing.push_back(kept & ~kInListing);
      return false;
    }
    const char* record = rests_.At(kept - 1);
    return BeginningLists({record + 1, static_cast<unsigned char>(record[0])}, rest, letter_case,
                          rule_);
  });
}

void LoadNameTable(FileSystem& file_system, StatementCheck& check, const RunPath& listing,
                   NameTable& table, const std::function<void()>& item_stored) {
  const std::string& listing_path = listing.typed();
  Statement at = Statement::OpenListing;
  const auto step = [&](Statement statement) {
    at = statement;
    check.Before(statement);
  };
  step(Statement::OpenListing);
  table.CompareBy(file_system.NameCase());
  const std::string& full_path = listing.Full(file_system);
  ListingFileSource file(OpenListingAt(file_system, full_path, listing_path));
  ListingText text(file);
  auto heads = std::make_unique<ListingHeads>(file_system, full_path, listing_path);
  ListingHeads& listing_heads = *heads;
  listing_heads.Loading(file.file(), &text);
  table.ReadRestsBackFrom(std::move(heads));
  // Every read checks the requests too, in the statement at hand: a listing whose items never
  // end (a device of NUL bytes) still yields to a break.
  ListingReader reader(text, ListingReader::kDefaultBufferSize, [&] { check.Before(at); });
  for (;;) {
    step(Statement::ListingEndTest);
    if (reader.AtEnd()) break;
    step(Statement::ReadItem);
    const ListingItem& item = reader.ReadItem();
    step(Statement::CountItem);
    step(Statement::StoreKey);
    if (!table.Store(item, reader.Start().offset)) {  // no room for it
      RaiseRunError(RunError::SubscriptOutOfRange,
                    FailureText(listing_path, "listing holds more than " +
                                                  std::to_string(table.Capacity()) + " items"));
    }
    step(Statement::ReadingIndicator);
    if (item_stored) item_stored();
  }
  step(Statement::CloseListing);
  listing_heads.Loading(nullptr, nullptr);
  file.Close();
}

OpenFile OpenListing(FileSystem& file_system, const RunPath& listing_path) {
  return OpenListingAt(file_system, listing_path.Full(file_system), listing_path.typed());
}

OpenFile OpenListingAt(FileSystem& file_system, const std::string& full_path,
                       const std::string& listing_path) {
  DosResult<OpenFile> opened = Checked(file_system.OpenListing(full_path));
  if (opened.ok()) return std::move(opened.value);
  RaiseRunError(RunErrorFor(Operation::OpenListing, opened.error),
                RefusalDetail(listing_path, "listing", opened.error, opened.reason));
}

bool IsNameListed(const NameTable& table, std::string_view given, std::string_view spelled) {
  const NameLookup lookup = LookupOf(given, spelled);
  return table.Lists(lookup.name, lookup.letter_case);
}

}  // namespace velto
