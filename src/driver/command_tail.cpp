#include "driver/command_tail.h"

#include <algorithm>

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
  return InCapitals(TypedCommandTail(raw_tail));
}

TailFault FindTailFault(std::string_view raw_tail) {
  if (raw_tail.size() > kMaxCommandTail) return TailFault::TooLong;
  const std::string tail = TakeCommandTail(raw_tail);
  const auto blanks = static_cast<std::size_t>(std::count(tail.begin(), tail.end(), ' '));
  if (blanks < kBlanksNeeded) return TailFault::TooFewBlanks;
  // The report is all behind the second blank: `R.TXT --missing` there is an option typed
  // last, not a name the sysop meant.
  const std::string_view report =
      std::string_view(tail).substr(tail.find(' ', tail.find(' ') + 1) + 1);
  const std::size_t last = report.find_last_of("/\\");
  const std::string_view component =
      last == std::string_view::npos ? report : report.substr(last + 1);
  return component.find(" -") != std::string_view::npos ? TailFault::OptionAfterArguments
                                                        : TailFault::None;
}

CommandPaths SplitCommandLine(std::string_view raw_tail) {
  if (FindTailFault(raw_tail) != TailFault::None) RaiseRunError(RunError::IllegalFunctionCall);
  const std::string typed = TypedCommandTail(raw_tail);
  const std::size_t first_blank = typed.find(' ');
  const std::size_t second_blank = typed.find(' ', first_blank + 1);
  return {typed.substr(0, first_blank),
          typed.substr(first_blank + 1, second_blank - first_blank - 1),
          typed.substr(second_blank + 1)};
}

}  // namespace velto
