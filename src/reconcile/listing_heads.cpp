#include "reconcile/listing_heads.h"

#include <utility>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "platform/failure_text.h"
#include "reconcile/listed_names.h"
#include "reconcile/listing_reader.h"

namespace velto {
namespace {

// Enough for a head and the blanks before it; a longer item takes more reads.
constexpr std::size_t kRereadBuffer = 512;

// The bytes of the listing opened again, from the place sought; a refused read is handed to
// `refused`, which stops the run.
class RereadSource : public ByteSource {
 public:
  RereadSource(File& file, std::uint64_t offset, std::function<void(DosError)> refused)
      : file_(file), offset_(offset), refused_(std::move(refused)) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    const DosResult<std::size_t> read = Checked(file_.ReadAt(offset_, buffer));
    if (!read.ok()) refused_(read.error);
    offset_ += read.value;
    return read.value;
  }

 private:
  File& file_;
  std::uint64_t offset_;
  std::function<void(DosError)> refused_;
};

// Whether `now` is the disk file that was loaded, whatever became of it since.
bool SameDiskFile(const FileIdentity& now, const FileIdentity& loaded) {
  return now.SameFile(loaded) && !now.character_device;
}

// The same, its size and its last change still as they were when it was loaded.
bool SameListing(const FileIdentity& now, const FileIdentity& loaded) {
  return SameDiskFile(now, loaded) && now.size == loaded.size && now.modified == loaded.modified;
}

}  // namespace

ListingHeads::ListingHeads(FileSystem& file_system, std::string full_path, std::string subject)
    : file_system_(file_system), full_path_(std::move(full_path)), subject_(std::move(subject)) {}

bool ListingHeads::CanReadAgain() {
  if (loading_ == nullptr || (text_ != nullptr && text_->IsUtf16())) return false;
  const DosResult<FileIdentity> identity = Checked(loading_->Identify());
  if (!identity.ok() || identity.value.character_device) return false;
  loaded_ = identity.value;
  return true;
}

bool ListingHeads::AnyHead(std::span<const std::uint64_t> offsets, std::string_view first_word,
                           const std::function<bool(std::string_view head)>& visit) {
  const std::lock_guard<std::mutex> hold(reading_);
  const std::string capitals = CaseKey(first_word, file_system_.NameCase());
  bool listed = false;
  if (kept_.capitals == capitals && KeptAnswer(offsets, visit, listed)) return listed;
  // Read in full, the heads are kept; a first word whose heads outgrew the room once is read
  // per lookup, only up to the head that lists the name.
  KeptHeads heads;
  bool keeping = capitals != overflowed_;
  OpenFile file = OpenAgain();
  for (std::size_t at = 0; at < offsets.size() && (keeping || !listed); ++at) {
    const std::string head = HeadAt(*file, offsets[at], first_word);
    if (!listed) listed = visit(head);
    if (!keeping) continue;
    heads.offsets.push_back(offsets[at]);
    heads.bytes += head;
    heads.ends.push_back(static_cast<std::uint32_t>(heads.bytes.size()));
    if (heads.Bytes() > kKeptBytes) {
      keeping = false;
      overflowed_ = capitals;
      heads = {};
    }
  }
  const DosStatus closed = Checked(file.Close());
  if (!closed.ok()) Refused(closed.error, "read again cannot be closed");
  if (keeping) {
    heads.capitals = std::move(capitals);
    kept_ = std::move(heads);
  }
  return listed;
}

bool ListingHeads::KeptAnswer(std::span<const std::uint64_t> offsets,
                              const std::function<bool(std::string_view head)>& visit,
                              bool& listed) const {
  // Both ascending: one walk along the kept places.
  std::size_t kept = 0;
  for (const std::uint64_t offset : offsets) {
    while (kept < kept_.offsets.size() && kept_.offsets[kept] < offset) ++kept;
    if (kept == kept_.offsets.size() || kept_.offsets[kept] != offset) return false;
    const std::uint32_t begin = kept == 0 ? 0 : kept_.ends[kept - 1];
    if (visit(std::string_view(kept_.bytes).substr(begin, kept_.ends[kept] - begin))) {
      listed = true;
      return true;
    }
  }
  listed = false;
  return true;
}

OpenFile ListingHeads::OpenAgain() {
  // The path first: a fifo put in the listing's place would hold the open until a writer came.
  const DosResult<FileIdentity> named = Checked(file_system_.IdentifyPath(full_path_));
  if (!named.ok()) Refused(named.error);
  if (!SameDiskFile(named.value, loaded_)) Changed("it is not the file it was");
  DosResult<OpenFile> opened = Checked(file_system_.OpenListing(full_path_));
  if (!opened.ok()) Refused(opened.error);
  OpenFile file = std::move(opened.value);
  const DosResult<FileIdentity> identity = Checked(file->Identify());
  if (!identity.ok()) Refused(identity.error);
  if (!SameListing(identity.value, loaded_)) Changed("it is not the file it was");
  return file;
}

std::string ListingHeads::HeadAt(File& file, std::uint64_t offset, std::string_view first_word) {
  RereadSource source(file, offset, [this](DosError error) { Refused(error); });
  ListingReader reader(source, kRereadBuffer);
  if (reader.AtEnd()) Changed("it ends early");
  std::string head = reader.ReadItem().head;
  if (!EqualIgnoringCase(head.substr(0, FirstWordLength(head)), first_word,
                         file_system_.NameCase())) {
    Changed("its lines are not where they were");
  }
  return head;
}

void ListingHeads::Changed(std::string_view what) const {
  // Read again, the listing's item is unknown: it stops as a refused read of it does.
  RaiseRunError(RunErrorFor(Operation::DiskFileIo, DosError::AccessDenied),
                FailureText(subject_, FailureText("listing changed during the run", what)));
}

void ListingHeads::Refused(DosError error, std::string_view failed) const {
  const bool gone = error == DosError::FileNotFound || error == DosError::PathNotFound;
  const std::string detail =
      gone ? FailureText(subject_, "listing changed during the run: it is gone")
           : FailureText(subject_, FailureText("listing " + std::string(failed), CauseText(error)));
  RaiseRunError(RunErrorFor(Operation::DiskFileIo, error), detail);
}

}  // namespace velto
