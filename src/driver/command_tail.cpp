#include "driver/command_tail.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

// Three arguments are cut at two blanks.
constexpr std::size_t kBlanksNeeded = 2;

}  // namespace

std::string CommandTailFromArguments(const std::vector<std::string_view>& arguments) {
  std::string tail;
  for (std::string_view argument : arguments) {
    tail += ' ';
    tail += argument;
  }
  return tail;
}

std::string TypedCommandTail(std::string_view raw_tail) {
  const std::size_t start = raw_tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view rest = raw_tail.substr(start);
  return std::string(rest.substr(0, rest.find_first_of(std::string_view("\r\0", 2))));
}

std::string TakeCommandTail(std::string_view raw_tail) {
  std::string tail = TypedCommandTail(raw_tail);
  for (char& c : tail) c = AsciiUpper(c);
  return tail;
}

TailFault FindTailFault(std::string_view raw_tail) {
  if (raw_tail.size() > kMaxCommandTail) return TailFault::TooLong;
  const std::string tail = TakeCommandTail(raw_tail);
  const auto blanks = static_cast<std::size_t>(std::count(tail.begin(), tail.end(), ' '));
  return blanks < kBlanksNeeded ? TailFault::TooFewBlanks : TailFault::None;
}

CommandPaths SplitCommandLine(std::string_view raw_tail) {
  if (FindTailFault(raw_tail) != TailFault::None) RaiseRunError(RunError::IllegalFunctionCall);
  const std::string tail = TakeCommandTail(raw_tail);
  // The capitals change no length: the typed paths stand where the capital ones do.
  const std::string typed = TypedCommandTail(raw_tail);
  const std::size_t first_blank = tail.find(' ');
  const std::size_t second_blank = tail.find(' ', first_blank + 1);
  const auto cut = [&](const std::string& text) {
    return std::array<std::string, 3>{text.substr(0, first_blank),
                                      text.substr(first_blank + 1, second_blank - first_blank - 1),
                                      text.substr(second_blank + 1)};
  };
  auto [listing, scan, report] = cut(tail);
  auto [listing_typed, scan_typed, report_typed] = cut(typed);
  return {std::move(listing),       std::move(scan),       std::move(report),
          std::move(listing_typed), std::move(scan_typed), std::move(report_typed)};
}

}  // namespace velto
