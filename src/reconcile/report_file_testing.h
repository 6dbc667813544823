#pragma once
// For tests: a report opened and its header written in one call, as a run does in two steps
// (ReportFile::Open, then ReportFile::WriteHeader) with no other file opened between them.

#include <string>
#include <string_view>

#include "reconcile/report_file.h"

namespace velto {

// Opens the report by its typed path (path rule) and writes H1 to H5; the listing's path is
// shown and looked up to refuse a report that is the listing.
inline void WriteReportHeader(ReportFile& report, std::string_view report_path,
                              std::string_view scan_path, std::string_view listing_path) {
  report.Open(RunPath(std::string(report_path)), RunPath(std::string(listing_path)));
  report.WriteHeader(scan_path, listing_path);
}

}  // namespace velto
