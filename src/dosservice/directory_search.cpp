#include "dosservice/directory_search.h"

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "platform/dos_stamp.h"

namespace velto {

DosStatus DirectorySearch::FindFirstEntry() {
  walking_ = false;
  next_ = 0;
  const DosStatus listed = Checked(file_system_.ListDirectory(listing_));
  if (!listed.ok()) {
    listing_.Release();
    return listed;
  }
  listing_.OrderForWalk(file_system_.NameCase());
  walking_ = true;
  return Settle();
}

DosStatus DirectorySearch::FindNextEntry() {
  if (!walking_) return {DosError::NoMoreFiles};
  return Settle();
}

DosStatus DirectorySearch::Settle() {
  for (; next_ < listing_.size(); ++next_) {
    // The names lie in the order the directory was read, not the walk's: the next entry's name
    // is fetched while this entry is worked on, instead of a cache miss of its own.
    if (next_ + 1 < listing_.size()) listing_.Prefetch(next_ + 1);
    if (listing_.Kind(next_) == EntryKind::Settled) {
      status_ = {};
      status_read_ = false;
      at_ = next_++;
      return {};
    }
    const DosStatus read = StatusAt(next_, status_);
    if (read.ok()) {
      status_read_ = true;
      at_ = next_++;
      return {};
    }
    if (read.error != DosError::FileNotFound) {
      End();  // the walk cannot go on
      return read;
    }
  }
  End();
  return {DosError::NoMoreFiles};
}

void DirectorySearch::End() {
  walking_ = false;
  if (listing_.size() == 0) return;
  listing_.KeepOnly(at_);
  at_ = 0;
}

DosStatus DirectorySearch::ReadStatusNow() {
  const DosStatus read = StatusAt(at_, status_);
  status_read_ = read.ok();
  return read;
}

DosStatus DirectorySearch::StatusAt(std::size_t index, EntryStatus& into) {
  DosResult<EntryStatus> status = file_system_.StatusOfEntry(listing_, index);
  StopOnDeviceFailure(status.error);
  if (status.error == DosError::PathNotFound) return {DosError::PathNotFound};
  if (!status.ok() || !IsOrdinaryEntry(static_cast<std::uint8_t>(listing_.Attributes(index) |
                                                                 status.value.attributes))) {
    return {DosError::FileNotFound};
  }
  into = std::move(status.value);
  return {};
}

EntryDate DirectorySearch::GetEntryDate() const {
  const DosDateTime moment = UnpackDosStamp(status_.stamp);
  return {moment.month, moment.day, moment.year};
}

EntryTime DirectorySearch::GetEntryTime() const {
  const DosDateTime moment = UnpackDosStamp(status_.stamp);
  return {moment.hour, moment.minute, moment.second};
}

}  // namespace velto
