#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/case_rule_testing.h"
#include "platform/file_system.h"

namespace velto {
namespace {

TEST(NameAsGivenTest, CapitalsAndEveryControlCharacterAsOneQuestionMark) {
  const struct {
    const char* name;
    const char* given;
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"a\tb\x7f", "A?B?"},
      {"\xc2\x80\xc2\x9f", "??"},          // U+0080 and U+009F: two bytes, one "?"
      {"x\xc2\xa0y", "X\xc2\xa0Y"},        // U+00A0 is no control
      {"\x80\x9f\xa0\xff", "??\xa0\xff"},  // stray bytes: only 128 to 159 are controls
      {"\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"},  // continuation bytes of 128 to 159
      {"\xc2", "\xc2"},                                  // a sequence cut short
      {"\xc0\x80", "\xc0?"},                             // an overlong form is no sequence
      {"\xed\xa0\x80", "\xed\xa0?"},                     // nor is a surrogate
      {"\xf0\x9f\x98\x80.zip", "\xf0\x9f\x98\x80.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameAsGiven(c.name), c.given);
  }
}

// Names of eight bytes and more go a word at a time: every byte value in every place of the
// first word, of the last (overlapping) one and of a middle one is shown as the byte rule says.
TEST(NameAsGivenTest, WordAtATimeAgreesWithTheByteRuleInEveryPlace) {
  for (const std::size_t size : {std::size_t{8}, std::size_t{12}, std::size_t{17}}) {
    for (std::size_t place = 0; place < size; ++place) {
      for (int code = 0; code < 128; ++code) {
        const std::string alone(1, static_cast<char>(code));
        std::string name(size, 'a');
        name[place] = static_cast<char>(code);
        std::string given(size, 'A');
        given.replace(place, 1, NameAsGiven(alone));
        EXPECT_EQ(NameAsGiven(name), given) << size << " " << place << " " << code;
        std::string spelled(size, 'a');
        spelled.replace(place, 1, NameAsSpelled(alone));
        EXPECT_EQ(NameAsSpelled(name), spelled) << size << " " << place << " " << code;
      }
      // A byte above 127 in the word sends the rest of the name to the byte rule.
      std::string name(size, 'b');
      name[place] = '\x85';
      std::string expected(size, 'B');
      expected[place] = '?';
      EXPECT_EQ(NameAsGiven(name), expected) << size << " " << place;
    }
  }
  EXPECT_EQ(NameAsGiven("u0000000.zip"), "U0000000.ZIP");
  EXPECT_EQ(NameAsSpelled("Mixed.Case.Name.txt"), "Mixed.Case.Name.txt");
}

// The walk trusts a name that passes to be its own name as given: every byte value in every
// place of short names, of whole words and of overlapping last words passes only where it is
// plain ASCII that the name as given keeps.
TEST(NameAsGivenTest, NamesGivenAsTheyStandAreExactlyThePlainCapitalOnes) {
  EXPECT_TRUE(IsGivenAsItStands(""));
  for (std::size_t size = 1; size <= 17; ++size) {
    for (std::size_t place = 0; place < size; ++place) {
      for (int code = 0; code < 256; ++code) {
        std::string name(size, 'B');
        name[place] = static_cast<char>(code);
        const bool plain = code < 0x80 && NameAsGiven(name) == name;
        EXPECT_EQ(IsGivenAsItStands(name), plain) << size << " " << place << " " << code;
      }
    }
  }
  EXPECT_TRUE(IsGivenAsItStands("U0000000.ZIP"));
  EXPECT_FALSE(IsGivenAsItStands("X\xc2\xa0Y"));  // kept by the name as given all the same
}

// Every byte value in every lane of a word comes out as AsciiUpper gives it, whatever stands
// beside it; and names compared ignoring case agree with the byte rule in every place, in the
// whole words and in the overlapping last one.
TEST(AsciiUpperTest, WordsAndComparisonsAgreeWithTheByteRule) {
  for (int lane = 0; lane < 8; ++lane) {
    for (int code = 0; code < 256; ++code) {
      for (const std::uint64_t beside : {0x0ull, 0x7A617A617A617A61ull, 0xFFFFFFFFFFFFFFFFull}) {
        std::uint64_t word = beside & ~(0xFFull << (8 * lane));
        word |= static_cast<std::uint64_t>(code) << (8 * lane);
        std::uint64_t expected = 0;
        for (int i = 0; i < 8; ++i) {
          const auto c = static_cast<char>((word >> (8 * i)) & 0xFF);
          expected |= static_cast<std::uint64_t>(static_cast<unsigned char>(AsciiUpper(c)))
                      << (8 * i);
        }
        ASSERT_EQ(AsciiUpperBytes(word), expected) << lane << " " << code;
      }
    }
  }
  for (const std::size_t size :
       {std::size_t{5}, std::size_t{8}, std::size_t{12}, std::size_t{19}}) {
    for (std::size_t place = 0; place < size; ++place) {
      for (int code = 0; code < 256; ++code) {
        std::string a(size, 'q');
        std::string b(size, 'Q');
        b[place] = static_cast<char>(code);
        const bool same = AsciiUpper(static_cast<char>(code)) == 'Q';
        ASSERT_EQ(EqualIgnoringAsciiCase(a, b), same) << size << " " << place << " " << code;
        a[place] = static_cast<char>(code ^ 0x20);
        const bool both =
            AsciiUpper(static_cast<char>(code ^ 0x20)) == AsciiUpper(static_cast<char>(code));
        ASSERT_EQ(EqualIgnoringAsciiCase(a, b), both) << size << " " << place << " " << code;
      }
    }
  }
  EXPECT_FALSE(EqualIgnoringAsciiCase("GOOD.ZIP", "GOOD.ZI"));
}

TEST(IsValidUtf8Test, TakesOnlyShortestFormsOfScalarValues) {
  const struct {
    std::string_view text;
    bool valid;
  } kCases[] = {
      {"", true},
      {"plain ASCII\r\n", true},
      {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", true},
      {"\xc2\x9b", true},           // U+009B: valid, a control all the same
      {"caf\x82", false},           // a code page 437 letter alone
      {"\xc3", false},              // cut by the end
      {"\xe2\x82", false},          // cut by the end
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xf0\x8f\xbf\xbf", false},  // overlong
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xc3\xa9\xc3", false},      // valid, then cut
      {"\xc3\x28", false},          // a lead without its continuation
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
  }
}

TEST(IsOrdinaryEntryTest, HiddenSystemAndDirectoryBitsKeepAnEntryOut) {
  EXPECT_TRUE(IsOrdinaryEntry(0));
  EXPECT_TRUE(IsOrdinaryEntry(kAttrReadOnly | kAttrArchive));
  EXPECT_FALSE(IsOrdinaryEntry(kAttrHidden));
  EXPECT_FALSE(IsOrdinaryEntry(kAttrSystem | kAttrArchive));
  EXPECT_FALSE(IsOrdinaryEntry(kAttrDirectory));
}

TEST(NameAsSpelledTest, LettersAsSpelledControlCharactersAsQuestionMarks) {
  EXPECT_EQ(NameAsSpelled("Good\x01.Zip\xc2\x85"), "Good?.Zip?");
}

// The look-alikes MarkLookAlikes marks among `names` by the rule, sorted.
std::vector<std::string> MarkedLookAlikes(const std::vector<std::string>& names,
                                          const CaseRule& rule) {
  std::vector<std::string> given(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) given[i] = NameAsGiven(names[i]);
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return given[a] < given[b]; });
  std::vector<std::string> marked;
  MarkLookAlikes(
      order.size(), [&](std::size_t i) -> std::string_view { return names[order[i]]; },
      [&](std::size_t i) -> std::string_view { return given[order[i]]; },
      [&](std::size_t i) { marked.push_back(names[order[i]]); }, rule);
  std::sort(marked.begin(), marked.end());
  return marked;
}

TEST(MarkLookAlikesTest, MarksTheNamesEqualToAnotherIgnoringCase) {
  const struct {
    const char* rule;
    std::vector<std::string> names;  // in byte order; the walk order is by the name as given
    std::vector<std::string> marked;
  } cases[] = {
      {"no names", {}, {}},
      {"one name", {"good.zip"}, {}},
      {"a pair and a name alone", {"GOOD.ZIP", "good.zip", "only.zip"}, {"GOOD.ZIP", "good.zip"}},
      {"three spellings",
       {"GOOD.ZIP", "Good.Zip", "good.zip"},
       {"GOOD.ZIP", "Good.Zip", "good.zip"}},
      {"alike only in their control bytes", {"A\x01", "a\x02"}, {}},
      {"a pair among names of one given form", {"A\x02", "a\x01", "a\x02"}, {"A\x02", "a\x02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // Names of ASCII letters are look-alikes alike by either rule.
    EXPECT_EQ(MarkedLookAlikes(c.names, CaseRule{}), c.marked);
    EXPECT_EQ(MarkedLookAlikes(c.names, SampleTableRule()), c.marked);
  }
}

TEST(MarkLookAlikesTest, ByATableEveryLetterCounts) {
  const std::vector<std::string> names = {"README.TXT",
                                          "Readme.txt",
                                          "\u041F\u0420\u0418.ZIP",
                                          "\u043F\u0440\u0438.zip",
                                          "\u00C9T\u00C9",
                                          "\u00E9t\u00E9",
                                          "only.zip"};
  // By ASCII's rule only the ASCII pair; by the table's the Cyrillic and accented pairs too.
  EXPECT_EQ(MarkedLookAlikes(names, CaseRule{}),
            (std::vector<std::string>{"README.TXT", "Readme.txt"}));
  std::vector<std::string> all(names.begin(), names.end() - 1);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(MarkedLookAlikes(names, SampleTableRule()), all);
}

}  // namespace
}  // namespace velto
