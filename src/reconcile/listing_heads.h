#pragma once
// The heads of the listing's items read back from the listing itself, for a table that keeps
// only their places (NameTable's rests beyond their room in memory).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "reconcile/name_table.h"

namespace velto {

// Reads one item of the listing again at its place, by the reader that loaded it. The listing
// must be the file it was while it was loaded: the same file, size and time of its last change,
// and at that place an item of the same first word. Anything else stops the run with the
// error of a refused read of the listing (RunErrorFor, Operation::DiskFileIo), its line
// naming the listing as typed and saying it changed during the run.
class ListingHeads : public HeadSource {
 public:
  // The listing by its full path (MakeFullPath) and as typed (`subject`, for the messages).
  ListingHeads(FileSystem& file_system, std::string full_path, std::string subject);

  // The listing's handle while it is being loaded, -1 after: CanReadAgain asks it.
  void Loading(FileHandle handle) { loading_ = handle; }
  // A disk file can be read again (its identity is kept to compare); a pipe or a device, or a
  // listing that cannot even be identified, cannot.
  bool CanReadAgain() override;
  // Opens the listing once for all of `offsets`, seeks to each and reads its item.
  bool AnyHead(std::span<const std::uint64_t> offsets, std::string_view first_word,
               const std::function<bool(std::string_view head)>& visit) override;

 private:
  // Stops the run: the listing is no longer the one loaded (`error` the refusal, if any).
  [[noreturn]] void Changed(DosError error, std::string_view what) const;
  // The head of the item at `offset` of the open listing, which must be of `first_word`.
  std::string HeadAt(FileHandle handle, std::uint64_t offset, std::string_view first_word);

  FileSystem& file_system_;
  std::string full_path_;
  std::string subject_;
  FileHandle loading_ = -1;
  FileIdentity loaded_;  // the listing as CanReadAgain found it
};

}  // namespace velto
