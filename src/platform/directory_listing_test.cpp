#include "platform/directory_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/case_rule_testing.h"
#include "platform/file_system.h"

namespace velto {
namespace {

// One entry as the read adds it.
struct Added {
  std::string name;
  std::uint8_t attributes = 0;
  EntryKind kind = EntryKind::Settled;
};

// The listing of these entries in the walk's order, each as "given/spelled".
std::vector<std::string> Ordered(const std::vector<Added>& added, const CaseRule& rule) {
  DirectoryListing listing;
  for (const Added& entry : added) listing.Add(entry.name, entry.attributes, entry.kind);
  listing.OrderForWalk(rule);
  std::vector<std::string> walked;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    walked.push_back(std::string(listing.Given(i)) + "/" + std::string(listing.Spelled(i)));
  }
  return walked;
}

// The walk's order above every system: settled entries that cannot be ordinary left out, an
// undecided one kept for its status, names as given, their byte order, the look-alikes by the
// system's rule.
TEST(DirectoryListingTest, OrderFilterNamesAndLookAlikes) {
  const std::vector<Added> added = {
      {"zeta.txt"},
      {"SUB", kAttrDirectory},
      {".hidden", kAttrHidden},
      {"fifo", kAttrSystem},
      {"link", 0, EntryKind::Undecided},
      {"GOOD.ZIP"},
      {"good.zip"},
      {"\xD0\xB0.TXT"},  // Cyrillic а, whose capital is А
      {"\xD0\x90.TXT"},
      {"tab\there"},
  };
  EXPECT_EQ(Ordered(added, CaseRule{}),
            (std::vector<std::string>{"GOOD.ZIP/GOOD.ZIP", "GOOD.ZIP/good.zip", "LINK/",
                                      "TAB?HERE/", "ZETA.TXT/", "\xD0\x90.TXT/", "\xD0\xB0.TXT/"}));
  EXPECT_EQ(Ordered(added, SampleTableRule()),
            (std::vector<std::string>{"GOOD.ZIP/GOOD.ZIP", "GOOD.ZIP/good.zip", "LINK/",
                                      "TAB?HERE/", "ZETA.TXT/", "\xD0\x90.TXT/\xD0\x90.TXT",
                                      "\xD0\xB0.TXT/\xD0\xB0.TXT"}));
}

// A walk that has ended keeps its last entry alone, its names and kind whole.
TEST(DirectoryListingTest, KeepOnlyKeepsOneEntryWhole) {
  DirectoryListing listing;
  listing.Add("b", 0, EntryKind::Settled);
  listing.Add("a\x01", kAttrReadOnly, EntryKind::Undecided);
  listing.OrderForWalk(CaseRule{});
  ASSERT_EQ(listing.Given(0), "A?");
  listing.KeepOnly(0);
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing.Name(0), "a\x01");
  EXPECT_EQ(listing.Given(0), "A?");
  EXPECT_EQ(listing.Kind(0), EntryKind::Undecided);
  EXPECT_EQ(listing.Attributes(0), kAttrReadOnly);
}

}  // namespace
}  // namespace velto
