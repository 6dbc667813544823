#include "driver/command_tail.h"

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

// DOS's tail holds at most 127 bytes with its closing CR.
constexpr std::size_t kMaxTail = 126;

}  // namespace

std::string CommandTailFromArguments(const std::vector<std::string_view>& arguments) {
  std::string tail;
  for (std::string_view argument : arguments) {
    tail += ' ';
    tail += argument;
  }
  return tail;
}

std::string TakeCommandTail(std::string_view raw_tail) {
  const std::size_t start = raw_tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view rest = raw_tail.substr(start);
  rest = rest.substr(0, rest.find_first_of(std::string_view("\r\0", 2)));
  std::string tail(rest);
  for (char& c : tail) c = AsciiUpper(c);
  return tail;
}

CommandPaths SplitCommandLine(std::string_view raw_tail) {
  if (raw_tail.size() > kMaxTail) RaiseRunError(run_error::kIllegalFunctionCall);
  const std::string tail = TakeCommandTail(raw_tail);
  const std::size_t first_blank = tail.find(' ');
  const std::size_t second_blank =
      first_blank == std::string::npos ? first_blank : tail.find(' ', first_blank + 1);
  if (second_blank == std::string::npos) RaiseRunError(run_error::kIllegalFunctionCall);
  return {tail.substr(0, first_blank), tail.substr(first_blank + 1, second_blank - first_blank - 1),
          tail.substr(second_blank + 1)};
}

}  // namespace velto
