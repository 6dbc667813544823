// The command-tail split under any tail: three paths that join to the tail as taken, or 5.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "dosservice/run_stop.h"
#include "driver/command_tail.h"
#include "platform/dos_names.h"
#include "property.h"

namespace velto::fuzz {
namespace {

// DOS hands over at most 126 characters before the closing CR.
constexpr std::size_t kMaxTail = 126;

bool HasSmallLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Whether the report's last component (after the last slash or backslash) holds a blank and a
// dash: an option typed after the three arguments, which the split refuses.
bool OptionInReport(std::string_view report) {
  const std::size_t separator = report.find_last_of("/\\");
  const std::string_view last =
      separator == std::string_view::npos ? report : report.substr(separator + 1);
  return last.find(" -") != std::string_view::npos;
}

// The split, or the run-time error it stopped with.
std::optional<int> Split(std::string_view tail, CommandPaths& paths) {
  try {
    paths = SplitCommandLine(tail);
    return std::nullopt;
  } catch (const RunStop& stop) {
    return Number(stop.error);
  }
}

void CheckSplit(std::string_view raw) {
  const auto about = [&](const char* what) {
    return [&, what] { return std::string(what) + " for " + Printable(raw); };
  };
  const std::string taken = TakeCommandTail(raw);
  RequireThat(taken.empty() || taken.front() != ' ', about("a leading blank is kept"));
  RequireThat(taken.find_first_of(std::string_view("\r\0", 2)) == std::string::npos,
              about("a CR or NUL is kept"));
  RequireThat(!HasSmallLetter(taken), about("a small letter is kept"));
  RequireThat(TakeCommandTail(taken) == taken, about("taking the tail twice changes it"));

  CommandPaths paths;
  const std::optional<int> error = Split(raw, paths);
  const bool too_long = raw.size() > kMaxTail;
  const bool two_blanks = std::count(taken.begin(), taken.end(), ' ') >= 2;
  const std::size_t first = taken.find(' ');
  const bool option_last =
      two_blanks && OptionInReport(std::string_view(taken).substr(taken.find(' ', first + 1) + 1));
  if (too_long || !two_blanks || option_last) {
    RequireThat(error == Number(RunError::IllegalFunctionCall),
                about("not 5 for a tail it cannot cut"));
    return;
  }
  RequireThat(!error.has_value(), about("a stop for a tail with two blanks"));
  RequireThat(InCapitals(paths.listing + ' ' + paths.scan + ' ' + paths.report) == taken,
              about("the paths do not join to the tail"));
  RequireThat(
      paths.listing.find(' ') == std::string::npos && paths.scan.find(' ') == std::string::npos,
      about("a blank inside the first two paths"));
}

// Three arguments as DOS joins them come back from the split, in capitals, when the first is
// not empty and the first two hold no blank; only the third may hold blanks.
void CheckArguments(std::string_view bytes) {
  std::vector<std::string_view> arguments;
  for (std::size_t start = 0;;) {
    const std::size_t cut = bytes.find('\n', start);
    arguments.push_back(bytes.substr(start, cut == std::string_view::npos ? cut : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  if (arguments.size() != 3 || arguments[0].empty()) return;
  if (arguments[0].find(' ') != std::string_view::npos ||
      arguments[1].find(' ') != std::string_view::npos) {
    return;
  }
  for (std::string_view argument : arguments) {
    if (argument.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) return;
  }
  const std::string tail = CommandTailFromArguments(arguments);
  if (tail.size() > kMaxTail || OptionInReport(arguments[2])) return;
  CommandPaths paths;
  RequireThat(!Split(tail, paths).has_value(), [&] { return "5 for " + Printable(tail); });
  RequireThat(InCapitals(paths.listing) == Capitals(arguments[0]) &&
                  InCapitals(paths.scan) == Capitals(arguments[1]) &&
                  InCapitals(paths.report) == Capitals(arguments[2]),
              [&] { return "the arguments do not come back from " + Printable(tail); });
}

}  // namespace

void CheckCommandTail(std::string_view bytes) {
  CheckSplit(bytes);
  CheckArguments(bytes);
}

}  // namespace velto::fuzz
