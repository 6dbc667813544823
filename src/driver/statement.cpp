#include "driver/statement.h"

namespace velto {
namespace {

// The labelled groups in the order of the program text, each with the first statement that
// begins it.
struct Group {
  int label;
  Statement first;
};
constexpr Group kGroups[] = {
    {1, Statement::SplitCommandLine}, {200, Statement::ListingEndTest},
    {210, Statement::CloseListing},   {10, Statement::WorkingIndicator},
    {220, Statement::EntryLine},      {250, Statement::FindNext},
    {300, Statement::WriteFooter},
};
constexpr int kGroupCount = sizeof(kGroups) / sizeof(kGroups[0]);

int GroupIndex(Statement statement) {
  int index = 0;
  for (int i = 0; i < kGroupCount; ++i) {
    if (statement >= kGroups[i].first) index = i;
  }
  return index;
}

}  // namespace

int StatementLabel(Statement statement) {
  return kGroups[GroupIndex(statement)].label;
}

StatementAddress AddressOf(Statement statement) {
  // One code segment per group, one call site per statement: the same failing statement
  // always shows the same address.
  const int group = GroupIndex(statement);
  const int within = static_cast<int>(statement) - static_cast<int>(kGroups[group].first);
  return {static_cast<std::uint16_t>(0x1F40 + group * 0x0020),
          static_cast<std::uint16_t>(0x0036 + within * 0x001B)};
}

}  // namespace velto
