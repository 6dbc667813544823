#pragma once
// What a run leaves behind: the report's block with its run-time date and time masked, and
// the failure report on standard output.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace velto::e2e {

// H1's date and time as they stand in a masked block: MM-DD-YYYY, four blanks, HH:MM:SS.
inline constexpr std::string_view kMaskedStamp = "MM-DD-YYYY    HH:MM:SS";

// One complete block, with H1 and F2 masked: the five header lines, `body` (lines without
// their CR LF), the three footer lines.
std::string ExpectedBlock(std::string_view scan_path, std::string_view listing_path,
                          const std::vector<std::string>& body);

// The five header lines alone, H1 masked: what a stopped run leaves before its entry lines.
std::string ExpectedHeader(std::string_view scan_path, std::string_view listing_path);

// Replaces the date and time of every H1 and F2 of `report` by kMaskedStamp, after
// checking each is a real local date and time between `not_before` and `not_after`.
::testing::AssertionResult MaskStamps(const std::string& report, std::time_t not_before,
                                      std::time_t not_after, std::string& masked);

// The bytes split at each CR LF; a rest without line end is the last element, and is empty
// when the bytes end in CR LF.
std::vector<std::string> SplitLines(std::string_view bytes);

// Whether `out` is exactly the failure report of `message` at `label`: CR LF, the message,
// " in line ", the label, " of module VELTO    at address ", XXXX:XXXX in capital hex, CR LF.
::testing::AssertionResult IsFailureReport(std::string_view out, std::string_view message,
                                           int label);

// The XXXX:XXXX after " at address " in a failure report; empty when there is none.
std::string FailureAddress(std::string_view out);

}  // namespace velto::e2e
