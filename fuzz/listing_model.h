#pragma once
// The listing's reading rules applied the plain way, to whole items held in memory, with where
// each item's reading began and ended: the reference the fuzzed reader is held to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::fuzz {

// One item as read: its key (the first 12 characters), its head (the item after its leading
// blanks and tabs, at most 256 characters), and the bytes [begin, end) its reading consumed
// (leading blanks, byte order marks at a line start and the ending comma or line end
// included).
struct ModelItem {
  std::string key;
  std::string head;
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

}  // namespace velto::fuzz
