#include "reconcile/name_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velto {
namespace {

// `name` stored one at a time, as these tests build an arena: the spelling already stored,
// else a new record, placed at once; 0 when the arena has no room for it.
NameArena::Ref Add(NameArena& arena, std::string_view name) {
  if (const NameArena::Ref found = arena.FindExact(name); found != 0) return found;
  const NameArena::Ref ref = arena.Append(name);
  arena.FindExact(name);  // places it
  return ref;
}

// The values of a spelling, in the order AnyValue gives them.
std::vector<std::uint32_t> ValuesOf(const NameArena& arena, NameArena::Ref ref) {
  std::vector<std::uint32_t> values;
  arena.AnyValue(ref, [&](std::uint32_t value) {
    values.push_back(value);
    return false;
  });
  return values;
}

// The spellings AnyIgnoringCase meets for `name`, in the order met.
std::vector<std::string> SpellingsOf(const NameArena& arena, std::string_view name) {
  std::vector<std::string> met;
  arena.AnyIgnoringCase(name, [&](NameArena::Ref ref) {
    met.emplace_back(arena.Text(ref));
    return false;
  });
  return met;
}

TEST(NameArenaTest, EachSpellingIsStoredOnceAndFoundExactly) {
  NameArena arena;
  const NameArena::Ref good = Add(arena, "GOOD.ZIP");
  ASSERT_NE(good, 0u);
  EXPECT_EQ(Add(arena, "GOOD.ZIP"), good) << "the same spelling is the same record";
  const NameArena::Ref small = Add(arena, "good.zip");
  EXPECT_NE(small, good);
  EXPECT_EQ(SpellingsOf(arena, "Good.Zip").size(), 2u);
  EXPECT_EQ(arena.FindExact("GOOD.ZIP"), good);
  EXPECT_EQ(arena.FindExact("good.zip"), small);
  EXPECT_EQ(arena.FindExact("Good.Zip"), 0u);
  EXPECT_EQ(arena.Text(good), "GOOD.ZIP");
  EXPECT_EQ(arena.Text(small), "good.zip");
}

TEST(NameArenaTest, IgnoringCaseMeetsEverySpellingAndStopsWhenAsked) {
  NameArena arena;
  Add(arena, "GOOD.ZIP");
  Add(arena, "good.zip");
  Add(arena, "ONLY.ZIP");
  std::vector<std::string> met = SpellingsOf(arena, "Good.Zip");
  std::sort(met.begin(), met.end());
  EXPECT_EQ(met, (std::vector<std::string>{"GOOD.ZIP", "good.zip"}));
  int calls = 0;
  EXPECT_TRUE(arena.AnyIgnoringCase("gOOD.ZIP", [&](NameArena::Ref) { return ++calls == 1; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(arena.AnyIgnoringCase("GOOD.ZI", [](NameArena::Ref) { return true; }));
  EXPECT_FALSE(arena.AnyIgnoringCase("GOOD.ZIPS", [](NameArena::Ref) { return true; }));
}

// Only the 26 ASCII letters have a case: the bytes next to them and every byte above 127
// compare as they are.
TEST(NameArenaTest, OnlyAsciiLettersFoldTogether) {
  struct Case {
    std::string stored;
    std::string asked;
    bool same;
  };
  const std::vector<Case> cases = {
      {"A", "a", true},
      {"Z", "z", true},
      {"@", "`", false},
      {"[", "{", false},
      {"^", "~", false},
      {"\xC9T\xC9", "\xE9t\xE9", false},
      {"\xC9T\xC9", "\xC9t\xC9", true},
      {"a b\tc", "A B\tC", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    NameArena arena;
    Add(arena, c.stored);
    EXPECT_EQ(!SpellingsOf(arena, c.asked).empty(), c.same) << c.stored << " / " << c.asked;
    EXPECT_NE(arena.FindExact(c.stored), 0u);
  }
}

TEST(NameArenaTest, NamesUpTo255BytesAreStored) {
  NameArena arena;
  const std::string longest(NameArena::kLongestName, 'x');
  const NameArena::Ref ref = Add(arena, longest);
  ASSERT_NE(ref, 0u);
  EXPECT_EQ(arena.Text(ref), longest);
  EXPECT_EQ(Add(arena, longest + "x"), 0u) << "no name is that long";
  EXPECT_EQ(arena.FindExact(longest + "x"), 0u);
  EXPECT_TRUE(SpellingsOf(arena, longest + "X").empty());
  EXPECT_EQ(SpellingsOf(arena, longest), std::vector<std::string>{longest});
}

// Enough names to grow the index many times and fill several blocks: every one keeps its
// text, its flags and its value.
TEST(NameArenaTest, ManyNamesKeepTheirTextsFlagsAndValues) {
  NameArena arena;
  constexpr std::uint32_t kNames = 300'000;
  std::vector<NameArena::Ref> refs;
  for (std::uint32_t n = 0; n < kNames; ++n) {
    const std::string name = "F" + std::to_string(n) + (n % 3 == 0 ? ".zip" : ".ZIP");
    const NameArena::Ref ref = Add(arena, name);
    ASSERT_NE(ref, 0u);
    arena.AddFlags(ref, static_cast<std::uint8_t>(1 << (n % 8)));
    arena.AddValue(ref, n * 7 + 1);
    refs.push_back(ref);
  }
  for (std::uint32_t n = 0; n < kNames; n += 997) {
    const std::string name = "F" + std::to_string(n) + (n % 3 == 0 ? ".zip" : ".ZIP");
    EXPECT_EQ(arena.FindExact(name), refs[n]);
    EXPECT_EQ(arena.Text(refs[n]), name);
    EXPECT_EQ(arena.Flags(refs[n]), 1 << (n % 8));
    EXPECT_EQ(ValuesOf(arena, refs[n]), std::vector<std::uint32_t>{n * 7 + 1});
    std::string other = name;
    for (char& c : other) c = c == 'z' ? 'Z' : c == 'Z' ? 'z' : c;
    EXPECT_EQ(arena.FindExact(other), 0u);
    EXPECT_EQ(SpellingsOf(arena, other), std::vector<std::string>{name});
  }
  EXPECT_EQ(arena.FindExact("F300000.ZIP"), 0u);
}

// Names appended in bulk are found once the index places them: a spelling appended again is
// merged into its first record, its flags and its values with it, and is no longer found.
TEST(NameArenaTest, AppendedSpellingsAreMergedWhenPlaced) {
  NameArena arena;
  const NameArena::Ref first = arena.Append("GOOD.ZIP");
  const NameArena::Ref small = arena.Append("good.zip");
  const NameArena::Ref again = arena.Append("GOOD.ZIP");
  ASSERT_NE(again, first);
  arena.AddFlags(first, 1);
  arena.AddValue(first, 10);
  arena.AddFlags(again, 4);
  arena.AddValue(again, 20);
  arena.AddValue(again, 30);
  EXPECT_EQ(arena.FindExact("GOOD.ZIP"), first);
  EXPECT_EQ(arena.Flags(first), 5);
  std::vector<std::uint32_t> values = ValuesOf(arena, first);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_EQ(SpellingsOf(arena, "Good.Zip").size(), 2u) << "the merged record is not met";
  EXPECT_EQ(arena.FindExact("good.zip"), small);
  EXPECT_EQ(Add(arena, "GOOD.ZIP"), first);
  // Appended after a lookup: placed at the next one, beside those already placed.
  const NameArena::Ref later = arena.Append("LATER.ZIP");
  arena.Append("good.zip");
  EXPECT_EQ(arena.FindExact("LATER.ZIP"), later);
  EXPECT_EQ(SpellingsOf(arena, "GOOD.ZIP").size(), 2u);
}

// Names in bulk across several blocks, each spelling three times over: every spelling
// found once, with the values of all its records.
TEST(NameArenaTest, ManyAppendedNamesKeepEveryValue) {
  NameArena arena;
  constexpr std::uint32_t kNames = 200'000;
  for (std::uint32_t round = 1; round <= 3; ++round) {
    for (std::uint32_t n = 0; n < kNames; ++n) {
      const NameArena::Ref ref = arena.Append("F" + std::to_string(n) + ".ZIP");
      ASSERT_NE(ref, 0u);
      arena.AddValue(ref, n * 4 + round);
    }
  }
  for (std::uint32_t n = 0; n < kNames; n += 991) {
    const NameArena::Ref ref = arena.FindExact("F" + std::to_string(n) + ".ZIP");
    ASSERT_NE(ref, 0u);
    std::vector<std::uint32_t> values = ValuesOf(arena, ref);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::uint32_t>{n * 4 + 1, n * 4 + 2, n * 4 + 3}));
    EXPECT_EQ(SpellingsOf(arena, "f" + std::to_string(n) + ".zip").size(), 1u);
  }
}

TEST(ByteArenaTest, TextsStayWholeAcrossBlocks) {
  ByteArena arena;
  const std::string text(1000, 'a');
  std::vector<std::uint32_t> offsets;
  for (std::size_t n = 0; n < 3 * ByteArena::kBlockSize / text.size(); ++n) {
    const std::uint32_t offset = arena.Take(text.size());
    std::memcpy(arena.At(offset), text.data(), text.size());
    offsets.push_back(offset);
  }
  for (const std::uint32_t offset : offsets) {
    EXPECT_EQ(offset / ByteArena::kBlockSize, (offset + text.size() - 1) / ByteArena::kBlockSize)
        << "a text never straddles two blocks";
    ASSERT_EQ(std::string_view(arena.At(offset), text.size()), text);
  }
  EXPECT_TRUE(arena.HasRoomFor(100));
}

// Cleared, an arena holds nothing and fills again from its start, in the block it kept.
TEST(NameArenaTest, AClearedArenaForgetsEveryName) {
  NameArena arena;
  for (int n = 0; n < 2000; ++n) arena.AddFlags(arena.Append("NAME" + std::to_string(n)), 1);
  ASSERT_NE(arena.FindExact("NAME7"), 0u);
  arena.Clear(CaseRule{});
  EXPECT_EQ(arena.FindExact("NAME7"), 0u);
  EXPECT_TRUE(SpellingsOf(arena, "name7").empty());
  const NameArena::Ref again = Add(arena, "OTHER");
  EXPECT_EQ(arena.Text(again), "OTHER");
  EXPECT_EQ(arena.FindExact("OTHER"), again);
  EXPECT_EQ(arena.FindExact("NAME7"), 0u);
}

TEST(ByteArenaTest, AClearedArenaTakesFromItsStartAgain) {
  ByteArena arena;
  for (int n = 0; n < 3; ++n) arena.Take(ByteArena::kBlockSize);
  ASSERT_EQ(arena.BlockCount(), 3u);
  arena.Clear();
  EXPECT_EQ(arena.BlockCount(), 0u);
  EXPECT_EQ(arena.Take(5), 0u);
  std::memcpy(arena.At(0), "hello", 5);
  EXPECT_EQ(arena.Block(0), "hello");
  EXPECT_EQ(arena.Take(ByteArena::kBlockSize), ByteArena::kBlockSize) << "a new block after it";
}

}  // namespace
}  // namespace velto
