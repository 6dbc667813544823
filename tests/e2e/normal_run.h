#pragma once
// Shared by the tests of normal runs: the entry line of a report, and a run whose block is
// checked byte for byte.

#include <cstdint>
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

// The columns a name takes: its characters when it is valid UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF), else its bytes.
inline std::size_t NameColumns(std::string_view name) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > name.size()) return name.size();
    std::uint32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(name[at + i]);
      if ((next & 0xC0) != 0x80) return name.size();
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return name.size();
    }
    at += length;
  }
  return characters;
}

// A name left-aligned in the 12-column name field, by its characters when it is UTF-8.
inline std::string NameField(std::string_view name) {
  const std::size_t columns = NameColumns(name);
  return columns >= 12 ? std::string(name) : std::string(name) + std::string(12 - columns, ' ');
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
