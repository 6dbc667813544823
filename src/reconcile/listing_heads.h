#pragma once
// The heads of the listing's items read back from the listing itself, for a table that keeps
// only their places (NameTable's rests beyond their room in memory).

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "reconcile/listing_text.h"
#include "reconcile/name_table.h"

namespace velto {

// Reads one item of the listing again at its place, by the reader that loaded it. The listing
// must be the file it was while it was loaded: its path names the same file (asked before it
// is opened, so that a fifo or a device put in its place is never opened and waited on), of
// the same size and time of its last change, and at that place an item of the same first
// word. Anything else stops the run with the error of a refused read of the listing
// (RunErrorFor, Operation::DiskFileIo), its line naming the listing as typed and saying it
// changed during the run; a refused call on the file that did not change says that it cannot
// be read again, and why.
//
// The walk meets names in the order of their capitals, so the names of one first word come
// one after another: the heads of the first word last read are kept, all its spellings, so
// that a run of such names reads the listing once.
class ListingHeads : public HeadSource {
 public:
  // The most bytes the heads of one first word keep in memory (their text and 12 bytes of
  // place each): 4 MiB hold some 60,000 lines of one first word, enough for any listing's
  // continuation lines of the usual size, and stay small beside the table itself. Beyond
  // it, each lookup reads the places again, up to the first that lists the name.
  static constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

  // The listing by its full path (MakeFullPath) and as typed (`subject`, for the messages).
  ListingHeads(FileSystem& file_system, std::string full_path, std::string subject);

  // The listing's file and its text while it is being loaded, null after: CanReadAgain
  // asks them.
  void Loading(File* file, const ListingText* text) {
    loading_ = file;
    text_ = text;
  }
  // A disk file can be read again (its identity is kept to compare); a pipe or a device, a
  // listing that cannot even be identified, or a UTF-16 one (its items' places are in its
  // UTF-8 text, not in the file), cannot.
  bool CanReadAgain() override;
  // Answers from the kept heads when they hold every place of `offsets`; else opens the
  // listing once for all of them, seeks to each and reads its item, and keeps them when they
  // fit in kKeptBytes. One call at a time: the table of a listing several areas of a board
  // share is looked up from their threads at once.
  bool AnyHead(std::span<const std::uint64_t> offsets, std::string_view first_word,
               const std::function<bool(std::string_view head)>& visit) override;

 private:
  // The heads of one first word read in one pass, in the order of their places.
  struct KeptHeads {
    std::string capitals;                // the first word in capitals; empty: none kept
    std::vector<std::uint64_t> offsets;  // ascending
    std::vector<std::uint32_t> ends;     // where each head ends in `bytes`
    std::string bytes;                   // the heads, one after another
    // The heads kept as `offsets` and `ends` count them.
    std::size_t Bytes() const { return bytes.size() + 12 * offsets.size(); }
  };

  // Whether the kept heads hold the places up to the first head `visit` takes; the answer,
  // when they do, in `listed`.
  bool KeptAnswer(std::span<const std::uint64_t> offsets,
                  const std::function<bool(std::string_view head)>& visit, bool& listed) const;
  // The listing opened again, once its path is seen to name the file loaded still.
  OpenFile OpenAgain();
  // Stops the run: the listing is no longer the one loaded.
  [[noreturn]] void Changed(std::string_view what) const;
  // Stops the run: a call on the listing was refused with `error`. A listing that is gone has
  // changed; any other refusal says what `failed` and why.
  [[noreturn]] void Refused(DosError error, std::string_view failed = "cannot be read again") const;
  // The head of the item at `offset` of the open listing, which must be of `first_word`
  // (letters in either case: the places may be of several spellings).
  std::string HeadAt(File& file, std::uint64_t offset, std::string_view first_word);

  FileSystem& file_system_;
  std::string full_path_;
  std::string subject_;
  File* loading_ = nullptr;
  const ListingText* text_ = nullptr;
  FileIdentity loaded_;     // the listing as CanReadAgain found it
  KeptHeads kept_;          // the heads of the first word last read
  std::string overflowed_;  // the capitals of the last first word whose heads outgrew kKeptBytes
  std::mutex reading_;      // held by the call of AnyHead at hand
};
}  // namespace velto
