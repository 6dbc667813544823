#include "platform/dos_stamp.h"

namespace velto {

DosStamp PackDosStamp(const DosDateTime& moment) {
  if (moment.year < 1980) return kFirstDosStamp;
  if (moment.year > 2107) return kLastDosStamp;
  const auto year = static_cast<unsigned>(moment.year - 1980);
  const auto month = static_cast<unsigned>(moment.month);
  const auto day = static_cast<unsigned>(moment.day);
  return {static_cast<std::uint16_t>(year << 9 | month << 5 | day),
          PackDosTime(static_cast<unsigned>(moment.hour), static_cast<unsigned>(moment.minute),
                      static_cast<unsigned>(moment.second))};
}

}  // namespace velto
