#include "reconcile/listing_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory/file_system_memory.h"
#include "reconcile/name_table.h"

namespace velto {
namespace {

// The whole text of `bytes`, handed out `chunk` bytes at a time and read `buffer` at a time.
std::string TextOf(const std::string& bytes, std::size_t chunk, std::size_t buffer) {
  MemoryByteSource source(bytes, chunk);
  ListingText text(source);
  std::string out;
  std::string room(buffer, '\0');
  for (std::size_t read; (read = text.ReadSome(room)) != 0;) out.append(room, 0, read);
  return out;
}

// UTF-16 of either order as UTF-8, the mark made UTF-8's; anything else byte for byte.
TEST(ListingText, ReadsAUtf16ListingAsItsUtf8Text) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string text;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"nothing", "", ""},
      {"one byte", "A", "A"},
      {"one byte of a mark", "\xFF", "\xFF"},
      {"bytes", "FOO.ZIP\r\n", "FOO.ZIP\r\n"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "A",
       "\xEF\xBB\xBF"
       "A"},
      {"not a mark",
       std::string("\xFE\xFE"
                   "A\0",
                   4),
       std::string("\xFE\xFE"
                   "A\0",
                   4)},
      {"a mark alone", "\xFF\xFE", mark},
      {"little-endian",
       std::string("\xFF\xFE"
                   "A\0\r\0\n\0",
                   8),
       mark + "A\r\n"},
      {"big-endian", std::string("\xFE\xFF\0A\0\r\0\n", 8), mark + "A\r\n"},
      {"two bytes of UTF-8", std::string("\xFF\xFE\xE9\0", 4), mark + "\xC3\xA9"},
      {"three bytes of UTF-8", "\xFF\xFE\xAC\x20", mark + "\xE2\x82\xAC"},
      {"a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), mark + "\xF0\x9F\x98\x80"},
      {"a pair, big-endian", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), mark + "\xF0\x9F\x98\x80"},
      {"a high surrogate unpaired",
       std::string("\xFF\xFE\x3D\xD8"
                   "A\0",
                   6),
       mark + "?A"},
      {"a low surrogate alone",
       std::string("\xFF\xFE\x00\xDE"
                   "A\0",
                   6),
       mark + "?A"},
      {"a high surrogate at the end", "\xFF\xFE\x3D\xD8", mark + "?"},
      {"two high ones, then a low", std::string("\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE", 8),
       mark + "?\xF0\x9F\x98\x80"},
      {"a last lone byte",
       std::string("\xFF\xFE"
                   "A\0B",
                   5),
       mark + "A?"},
      {"NUL and Ctrl-Z stay for the reader", std::string("\xFF\xFE\0\0\x1A\0", 6),
       mark + std::string("\0\x1A", 2)},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
      for (const std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{16384}}) {
        EXPECT_EQ(TextOf(c.bytes, chunk, buffer), c.text)
            << c.why << ", chunk " << chunk << ", buffer " << buffer;
      }
    }
  }
}

// A UTF-16 listing lists its names as its UTF-8 text would, those with blanks too: its rests
// stay in memory, however little room they have, since its places are not the file's.
TEST(ListingText, AUtf16ListingLoadsAsItsText) {
  MemoryFileSystem fs;
  fs.AddDirectory("C:\\UPLOADS");
  fs.SetCurrentDirectoryForTest("C:\\UPLOADS");
  std::string bytes = "\xFF\xFE";
  for (const char c : std::string("DOORKIT.ZIP  371  05-15-90  Doors\r\nMY GAME.ZIP  5\r\n")) {
    bytes += c;
    bytes += '\0';
  }
  bytes += std::string("\xE9\x00.\x00Z\x00I\x00P\x00", 10);  // é.ZIP
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", bytes);
  struct NoCheck : StatementCheck {
    void Before(Statement) override {}
  } check;
  NameTable table(NameTable::kCapacity, 0);
  LoadNameTable(fs, check, "DIR01.LST", table, {});
  EXPECT_TRUE(IsNameListed(table, "DOORKIT.ZIP"));
  EXPECT_TRUE(IsNameListed(table, "MY GAME.ZIP"));
  EXPECT_TRUE(IsNameListed(table, "\xC3\xA9.ZIP"));
  EXPECT_FALSE(IsNameListed(table,
                            "\xFF\xFE"
                            "DOORKIT.ZIP"));
  EXPECT_EQ(fs.CallCount(FsCall::OpenListing), 1u) << "never read again";
}

}  // namespace
}  // namespace velto
