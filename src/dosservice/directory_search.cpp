#include "dosservice/directory_search.h"

#include "platform/dos_stamp.h"

namespace velto {

DosStatus DirectorySearch::FindFirstEntry(const DetailsNotNeeded& skip_details) {
  FindData entry;
  return Keep(file_system_.FirstFile(skip_details, entry), entry);
}

DosStatus DirectorySearch::FindNextEntry() {
  FindData entry;
  return Keep(file_system_.NextFile(entry), entry);
}

DosStatus DirectorySearch::Keep(DosStatus status, FindData& entry) {
  if (status.ok()) {
    record_ = {entry.time,
               entry.date,
               entry.size,
               std::move(entry.name),
               std::move(entry.spelled),
               std::move(entry.disk_name),
               entry.described};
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
