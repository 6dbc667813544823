#include "platform/byte_words.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace velto {
namespace {

// The offsets FirstWordNotKept asks about, every word kept.
std::vector<std::size_t> OffsetsAsked(std::size_t size) {
  std::vector<std::size_t> asked;
  const std::size_t answer = FirstWordNotKept(size, [&asked](std::size_t at) {
    asked.push_back(at);
    return true;
  });
  EXPECT_EQ(answer, size < 8 ? 0 : size) << size;
  return asked;
}

TEST(ByteWords, EveryByteIsInAWordAndTheLastWordEndsTheText) {
  const struct {
    std::size_t size;
    std::vector<std::size_t> asked;
  } cases[] = {
      {0, {}},      {7, {}},         {8, {0}},         {9, {0, 1}},          {15, {0, 7}},
      {16, {0, 8}}, {17, {0, 8, 9}}, {24, {0, 8, 16}}, {31, {0, 8, 16, 23}},
  };
  for (const auto& c : cases) EXPECT_EQ(OffsetsAsked(c.size), c.asked) << c.size;
}

TEST(ByteWords, TheFirstWordNotKeptIsAnswered) {
  const struct {
    std::size_t size;
    std::size_t refused;  // the offset whose word is not kept
    std::size_t answer;
  } cases[] = {
      {8, 0, 0}, {16, 8, 8}, {17, 8, 8}, {17, 9, 9}, {23, 15, 15}, {24, 16, 16},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> asked;
    const std::size_t answer = FirstWordNotKept(c.size, [&](std::size_t at) {
      asked.push_back(at);
      return at != c.refused;
    });
    EXPECT_EQ(answer, c.answer) << c.size << " " << c.refused;
    EXPECT_EQ(asked.back(), c.refused) << "no word is asked after the one not kept";
  }
}

TEST(ByteWords, TheZeroByteTestFindsTheFirstByteEqual) {
  const struct {
    std::string bytes;
    unsigned char byte;
    std::size_t first;  // 8: none
  } cases[] = {
      {"ABCDEFGH", ' ', 8},
      {" BCDEFGH", ' ', 0},
      {"ABCDEFG ", ' ', 7},
      {"AB\tD\tFGH", '\t', 2},
      {std::string("ABC\0EFGH", 8), 0, 3},
      {"\x80\x81\xFF\x7F\x01\x02\x03\x04", 0x7F, 3},
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0xFE, 8},
      {"\x01\x01\x01\x01\x01\x01\x01\x01", 0, 8},
  };
  for (const auto& c : cases) {
    const std::uint64_t found = BytesEqualTo(WordAt(c.bytes.data()), c.byte);
    EXPECT_EQ(found != 0, c.first != 8) << c.bytes;
    if (c.first != 8 && std::endian::native == std::endian::little) {
      EXPECT_EQ(static_cast<std::size_t>(std::countr_zero(found)) / 8, c.first) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace velto
