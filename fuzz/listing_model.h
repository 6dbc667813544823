#pragma once
// The listing's reading rules applied the plain way, to whole items held in memory, with where
// each item's reading began and ended: the reference the fuzzed reader is held to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::fuzz {

// One item as read: its key (the first 12 characters), its head (the item after its leading
// blanks and tabs, at most 256 characters), and the bytes [begin, end) its reading consumed
// (leading blanks, byte order marks at a line start and the ending comma or line end
// included).
struct ModelItem {
  std::string key;
  std::string head;
  char after_key = '\0';    // the item's 13th character; NUL when it has no more than 12
  bool begins_line = true;  // the first item, or one after a line end
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Every item up to the end of the file, or up to the item the run stops in.
struct ModelOutcome {
  std::vector<ModelItem> items;
  std::optional<int> error;     // 62 when the file ends while an item is only blanks
  std::size_t error_begin = 0;  // where the reading of that item began
};

// Reads the whole listing by the rules; stops after `max_items` items.
ModelOutcome ReadListingModel(std::string_view bytes, std::size_t max_items);

// The names a listing's items list, by the listing's two rules written out plainly:
//   - an item's key of 12 characters lists every name that, blank-padded to 12, is the key,
//     unless the key cuts a word (its 12th character and the item's 13th both neither blank
//     nor tab);
//   - an item that begins a line lists each start of its head of 1 to 255 characters that a
//     blank, a tab or the head's end follows, holds no tab and no two blanks in a row, and
//     neither begins nor ends with a blank.
// Letters match in either case (ASCII), or exactly, as asked. The keys are gathered once, and
// the heads by their first word in capitals, so that a name asked is held only against the
// heads it could begin.
class ListedModel {
 public:
  // Holds views of the items, which must outlive it.
  explicit ListedModel(const std::vector<ModelItem>& items);
  // Whether some item lists `name`, its ASCII letters in either case or, with `exact`, byte
  // for byte.
  bool Lists(std::string_view name, bool exact) const;

 private:
  // The items' texts, sorted to be searched by halves: the keys that list byte for byte, the
  // same with their letters in capitals, and the heads of the items that begin a line by their
  // first word (up to a blank or tab) in capitals, each beside its first word.
  std::vector<std::string_view> keys_;
  std::vector<std::string_view> keys_capitals_;
  std::vector<std::pair<std::string_view, std::string_view>> heads_;
};

// A UTF-16 listing (its first two bytes FF FE or FE FF) as its UTF-8 text, the mark itself
// included as EF BB BF; an unpaired surrogate, or a last lone byte, as "?". Any other bytes as
// they are.
std::string ListingText(std::string_view bytes);

// Whether the listing begins with a UTF-16 mark, so that ListingText changes it.
bool IsUtf16Listing(std::string_view bytes);

}  // namespace velto::fuzz
