#include "reconcile/line_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace velto {
namespace {

// Writes the text into the room the buffer gives for it, as a line made in place is written.
void PutInRoom(LineBuffer& buffer, const std::string& text) {
  char* at = buffer.Room(text.size());
  std::memcpy(at, text.data(), text.size());
  buffer.Take(at + text.size());
}

TEST(LineBufferTest, TakesOnlyWhatWasWrittenIntoTheRoom) {
  LineBuffer buffer;
  EXPECT_EQ(buffer.Text(), "");
  char* at = buffer.Room(40);
  std::memcpy(at, "FOO.ZIP", 7);
  buffer.Take(at + 7);
  buffer.Append("\r\n");
  EXPECT_EQ(buffer.Text(), "FOO.ZIP\r\n");
  EXPECT_EQ(buffer.size(), 9u);
}

// Rooms and texts far past the first storage, in turn: what it holds moves whole each time it
// grows, in order, with nothing of the room not taken left between.
TEST(LineBufferTest, GrowingKeepsEveryCharacterInOrder) {
  LineBuffer buffer;
  std::string expected;
  for (std::size_t length : {10u, 1000u, 15u, 3000u, 1u, 0u, 9000u, 2u}) {
    const std::string text(length, static_cast<char>('a' + length % 26));
    if (length % 2 == 0) {
      PutInRoom(buffer, text);
    } else {
      buffer.Append(text);
    }
    char* spare = buffer.Room(64);  // room asked for and not taken is no part of the text
    std::memset(spare, '#', 64);
    expected += text;
    ASSERT_EQ(buffer.Text(), expected);
  }
}

TEST(LineBufferTest, ClearEmptiesItAndTheStorageServesTheLinesAfter) {
  LineBuffer buffer;
  buffer.Append(std::string(700, 'x'));
  const char* storage = buffer.Text().data();
  buffer.Clear();
  EXPECT_EQ(buffer.Text(), "");
  PutInRoom(buffer, "A\r\n");
  EXPECT_EQ(buffer.Text(), "A\r\n");
  EXPECT_EQ(buffer.Text().data(), storage);
}

}  // namespace
}  // namespace velto
