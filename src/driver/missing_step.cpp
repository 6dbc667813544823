#include "driver/missing_step.h"

#include <array>

#include "dosservice/run_stop.h"

namespace velto {

std::vector<std::string> MissingStep::Section(const std::string& listing_typed) {
  check_.Before(Statement::WriteFooter);
  const DosResult<FileHandle> opened = file_system_.OpenListing(listing_typed);
  if (!opened.ok()) {
    RaiseRunError(RunError::PathFileAccessError,
                  listing_typed + ": the listing cannot be read again for --missing");
  }
  OpenFile file(file_system_, opened.value);
  std::string listing;
  std::array<char, 65536> buffer{};
  while (true) {
    check_.Before(Statement::WriteFooter);
    const DosResult<std::size_t> got = file_system_.Read(file.handle(), buffer);
    if (!got.ok()) {
      RaiseRunError(RunError::PathFileAccessError,
                    listing_typed + ": the listing cannot be read again for --missing");
    }
    if (got.value == 0) break;
    listing.append(buffer.data(), got.value);
  }
  file.Close();
  return MissingSectionLines(MissingSection(ListedLines(listing), walked_));
}

}  // namespace velto
