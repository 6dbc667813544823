#pragma once
// Shared by the tests of normal runs: the entry line of a report, and a run whose block is
// checked byte for byte.

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "report.h"

namespace velto::e2e {

// An entry line from its four fields as they stand in the report: the 12-character name
// field (longer for a longer name), the size field, MM/DD/YY and HH:MM with its a or p.
inline std::string Line(std::string_view name, std::string_view size, std::string_view date,
                        std::string_view time) {
  return std::string(name) + "  " + std::string(size) + "  " + std::string(date) + "  " +
         std::string(time) + "  ";
}

// A number right-aligned in a field of `width` characters.
inline std::string Padded(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text)
                              : std::string(width - text.size(), ' ') + std::string(text);
}

// A name left-aligned in the 12-character name field.
inline std::string NameField(std::string_view name) {
  return name.size() >= 12 ? std::string(name)
                           : std::string(name) + std::string(12 - name.size(), ' ');
}

// The entry line of a file as the walk met it: its size and modification time then.
inline std::string LineAsMet(std::string_view name, off_t size, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  const bool pm = local.tm_hour >= 12;
  char date[48];
  char time[48];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d%c",
                local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour, local.tm_min,
                pm ? 'p' : 'a');
  return Line(NameField(name), Padded(std::to_string(size), 10), date, time);
}

// A run of velto with the clock read before and after it, the bounds of the report's stamps.
struct NormalRun {
  std::time_t started = 0;
  std::time_t ended = 0;
  RunResult result;
};

// Runs velto and notes the clock before and after, for the report's stamps.
inline NormalRun RunNormally(const std::vector<std::string>& args, const std::string& cwd) {
  NormalRun run;
  run.started = std::time(nullptr);
  run.result = RunVelto(args, cwd);
  run.ended = std::time(nullptr) + 1;  // the stamps are rounded to the nearest second
  return run;
}

// Whether the run ended normally (exit code 0, nothing on standard output) and the whole
// report file, its stamps masked, is `expected`.
inline ::testing::AssertionResult ReportIs(const NormalRun& run, const std::string& report_path,
                                           const std::string& expected) {
  if (run.result.exit_code != 0 || !run.result.out.empty()) {
    return ::testing::AssertionFailure()
           << "exit code " << run.result.exit_code << ", standard output:\n"
           << Visible(run.result.out) << "\nstandard error:\n"
           << run.result.err;
  }
  if (!PathExists(report_path)) return ::testing::AssertionFailure() << "no " << report_path;
  std::string masked;
  const auto stamps = MaskStamps(ReadFile(report_path), run.started, run.ended, masked);
  if (!stamps) return stamps;
  if (masked == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "report " << report_path << " expected:\n"
                                       << Visible(expected) << "\nactual:\n"
                                       << Visible(masked);
}

}  // namespace velto::e2e
