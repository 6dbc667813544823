#include "dosservice/directory_search.h"

#include "dosservice/run_stop.h"
#include "platform/dos_stamp.h"

namespace velto {

DosStatus DirectorySearch::FindFirstEntry(const DetailsNotNeeded& skip_details) {
  return Checked(file_system_.FirstFile(skip_details, record_));
}

DosStatus DirectorySearch::FindNextEntry() {
  return Checked(file_system_.NextFile(record_));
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
