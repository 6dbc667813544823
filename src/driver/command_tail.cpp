#include "driver/command_tail.h"

#include <algorithm>

#include "dosservice/run_stop.h"
#include "driver/run_data.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

// Three arguments are cut at two blanks.
constexpr std::size_t kBlanksNeeded = 2;

// Position counted from 1 of the first blank at or after `from` (counted from 1); 0 if none.
std::int16_t BlankPosition(const std::string& text, std::size_t from) {
  const std::size_t at = text.find(' ', from - 1);
  return at == std::string::npos ? 0 : static_cast<std::int16_t>(at + 1);
}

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

TailFault FindTailFault(std::string_view raw_tail) {
  if (raw_tail.size() > kMaxCommandTail) return TailFault::TooLong;
  const std::string tail = TakeCommandTail(raw_tail);
  const auto blanks = static_cast<std::size_t>(std::count(tail.begin(), tail.end(), ' '));
  return blanks < kBlanksNeeded ? TailFault::TooFewBlanks : TailFault::None;
}

void SplitCommandLine(std::string_view raw_tail, RunData& data) {
  if (FindTailFault(raw_tail) != TailFault::None) RaiseRunError(run_error::kIllegalFunctionCall);
  const std::string tail = TakeCommandTail(raw_tail);
  data.FirstBlank = BlankPosition(tail, 1);
  data.ListingPath = tail.substr(0, data.FirstBlank - 1);
  data.SecondBlank = BlankPosition(tail, data.FirstBlank + 1);
  data.ScanPath = tail.substr(data.FirstBlank, data.SecondBlank - data.FirstBlank - 1);
  data.ReportPath = tail.substr(data.SecondBlank);
}

}  // namespace velto
