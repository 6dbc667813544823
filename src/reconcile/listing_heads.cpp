#include "reconcile/listing_heads.h"

#include <utility>

#include "dosservice/run_stop.h"
#include "reconcile/listed_names.h"
#include "reconcile/listing_reader.h"

namespace velto {
namespace {

// Enough for a head and the blanks before it; a longer item takes more reads.
constexpr std::size_t kRereadBuffer = 512;

// The bytes of the listing opened again, from the place sought; a refused read stops the run
// as a changed listing does.
class RereadSource : public ByteSource {
 public:
  RereadSource(FileSystem& file_system, FileHandle handle, std::function<void(DosError)> refused)
      : file_system_(file_system), handle_(handle), refused_(std::move(refused)) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    const DosResult<std::size_t> read = file_system_.Read(handle_, buffer);
    if (!read.ok()) refused_(read.error);
    return read.value;
  }

 private:
  FileSystem& file_system_;
  FileHandle handle_;
  std::function<void(DosError)> refused_;
};

bool SameListing(const FileIdentity& now, const FileIdentity& loaded) {
  return now.SameFile(loaded) && !now.character_device && now.size == loaded.size &&
         now.modified == loaded.modified;
}

}  // namespace

ListingHeads::ListingHeads(FileSystem& file_system, std::string full_path, std::string subject)
    : file_system_(file_system), full_path_(std::move(full_path)), subject_(std::move(subject)) {}

bool ListingHeads::CanReadAgain() {
  if (loading_ < 0) return false;
  const DosResult<FileIdentity> identity = file_system_.Identify(loading_);
  if (!identity.ok() || identity.value.character_device) return false;
  loaded_ = identity.value;
  return true;
}

bool ListingHeads::AnyHead(std::span<const std::uint64_t> offsets, std::string_view first_word,
                           const std::function<bool(std::string_view head)>& visit) {
  const DosResult<FileHandle> opened = file_system_.OpenListing(full_path_);
  if (!opened.ok()) Changed(opened.error, "cannot be opened again");
  OpenFile file(file_system_, opened.value);
  const DosResult<FileIdentity> identity = file_system_.Identify(file.handle());
  if (!identity.ok()) Changed(identity.error, "cannot be identified again");
  if (!SameListing(identity.value, loaded_)) Changed(DosError::None, "it is not the file it was");
  bool listed = false;
  for (std::size_t at = 0; !listed && at < offsets.size(); ++at) {
    listed = visit(HeadAt(file.handle(), offsets[at], first_word));
  }
  const DosStatus closed = file.Close();
  if (!closed.ok()) Changed(closed.error, "cannot be closed");
  return listed;
}

std::string ListingHeads::HeadAt(FileHandle handle, std::uint64_t offset,
                                 std::string_view first_word) {
  const DosResult<std::uint64_t> sought =
      file_system_.Seek(handle, static_cast<std::int64_t>(offset), SeekOrigin::Start);
  if (!sought.ok() || sought.value != offset) Changed(sought.error, "cannot be read again");
  RereadSource source(file_system_, handle,
                      [this](DosError error) { Changed(error, "cannot be read again"); });
  ListingReader reader(source, kRereadBuffer);
  if (reader.AtEnd()) Changed(DosError::None, "it ends early");
  std::string head = reader.ReadItem().head;
  if (head.substr(0, FirstWordLength(head)) != first_word) {
    Changed(DosError::None, "its lines are not where they were");
  }
  return head;
}

void ListingHeads::Changed(DosError error, std::string_view what) const {
  // Anything but a sharing or a lock stops as a listing that cannot be read does.
  const DosError refusal = error == DosError::None ? DosError::AccessDenied : error;
  std::string detail = subject_ + ": listing changed during the run: " + std::string(what);
  if (error != DosError::None) detail += ": " + std::string(CauseText(error));
  RaiseRunError(RunErrorFor(Operation::DiskFileIo, refusal), detail);
}

}  // namespace velto
