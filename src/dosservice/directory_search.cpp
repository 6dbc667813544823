#include "dosservice/directory_search.h"

#include "platform/dos_stamp.h"

namespace velto {

DosStatus DirectorySearch::FindFirstEntry(const DetailsNotNeeded& skip_details) {
  FindData entry;
  return Keep(file_system_.FirstFile(skip_details, entry), entry);
}

DosStatus DirectorySearch::FindNextEntry() {
  // The same scratch record each time: its strings are not made and freed per entry.
  return Keep(file_system_.NextFile(scratch_), scratch_);
}

DosStatus DirectorySearch::Keep(DosStatus status, FindData& entry) {
  if (status.ok()) {
    // Field by field: the names' strings swap their buffers, no record is built in between.
    record_.time = entry.time;
    record_.date = entry.date;
    record_.size = entry.size;
    record_.name.swap(entry.name);
    record_.spelled.swap(entry.spelled);
    record_.disk_name.swap(entry.disk_name);
    record_.described = entry.described;
    record_.details_asked = entry.details_asked;
  }
  return status;
}

EntryDate DirectorySearch::GetEntryDate() const {
  const DosDateTime moment = UnpackDosStamp({record_.date, record_.time});
  return {moment.month, moment.day, moment.year};
}

EntryTime DirectorySearch::GetEntryTime() const {
  const DosDateTime moment = UnpackDosStamp({record_.date, record_.time});
  return {moment.hour, moment.minute, moment.second};
}

}  // namespace velto
