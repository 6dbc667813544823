#pragma once
// The listing's keys in memory and the lookup of a directory entry's name among them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dosservice/statement.h"
#include "platform/file_system.h"

namespace velto {

// Slots 1 to 3000 hold the keys in the order read (slot 0 is never used); LineCount counts
// the items read.
struct NameTable {
  std::array<std::string, 3001> slots;
  float LineCount = 0;
  // Index over the keys, built once after the load; opaque to callers.
  struct Index;
  std::shared_ptr<const Index> index;
};

// Opens the listing (path rule) as file 1, reads every item into the table, calls
// `item_stored` after each key is stored (the reading indicator), closes file 1. Raises the
// listing's run-time errors; the file is never left open.
void LoadNameTable(FileSystem& file_system, StatementCheck& check, const std::string& listing_path,
                   NameTable& table, const std::function<void()>& item_stored);

// Builds the table's index over slots 1..LineCount; LoadNameTable does it after the load. A
// table filled by other means is indexed by this call and must not change afterwards.
void IndexNameTable(NameTable& table);

// found := 1 when some slot 1..LineCount equals the name exactly (length and bytes), else 0.
// Answers from the index; a table without one is scanned slot by slot.
void IsNameListed(const NameTable& table, const std::string& name, std::int16_t& found);

}  // namespace velto
