#pragma once
// Walks the entries of the current directory that match a pattern and a search attribute,
// one at a time, through the one private search record.

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace velto {

// The find-data area of the search: the entry last found.
struct SearchRecord {
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;  // DOS time word
  std::uint16_t date = 0;  // DOS date word
  std::uint64_t size = 0;  // the full size in bytes
  std::string name;        // the name as given, never cut
};

class DirectorySearch {
 public:
  explicit DirectorySearch(FileSystem& file_system) : file_system_(file_system) {}

  // Starts a search with the NUL-ended pattern (read up to its NUL; empty gives -1 and no
  // search) and the attribute; result 0 when an entry was found, else the find error code.
  // The entries `skip_details` names may come without date, time and size.
  void FindFirstEntry(const std::string& pattern, const std::int16_t& attribute,
                      std::int16_t& result, const DetailsNotNeeded& skip_details = {});
  // Continues the search; 0 when a further entry was found.
  void FindNextEntry(std::int16_t& result);

  // Copies the name into the text from its first character; count of characters copied, or -1
  // (text untouched) when the text is shorter than 12. A name longer than the text widens it.
  void GetEntryName(std::string& name, std::int16_t& count) const;
  void GetEntryDate(std::int16_t& month, std::int16_t& day, std::int16_t& year) const;
  void GetEntryTime(std::int16_t& hour, std::int16_t& minute, std::int16_t& second) const;
  // The full size: the record's two 16-bit words describe only the low 32 bits.
  void GetEntrySize(std::uint64_t& size) const;

 private:
  FileSystem& file_system_;
  SearchRecord record_;
};

}  // namespace velto
