/*
 * Runs ReadBoardFile over three tables of cases: texts that read well, paths joined to a folder,
 * and texts that break a rule. Each test walks its table, checks which side of the returned
 * variant is held and then compares its content with the row. The first and last tables run with a
 * POSIX host and the folder /srv/bbs, while the join table brings a folder and host per row. Rows
 * share no state, and SCOPED_TRACE puts a row's name into its failure messages.
 */
#include "reconcile/board_file.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// An area as a test writes it: tag, line, listing, directories.
struct Area {
  std::string tag;
  std::size_t line;
  std::string listing;
  std::vector<std::string> directories;
};

struct GoodCase {
  const char* name;
  std::string text;
  // Must stand in the order written, since the test compares by index.
  std::vector<Area> areas;
};

const GoodCase kGoodCases[] = {
    {"one area", "DOORS /l/DOORS.BBS /f/doors\n", {{"DOORS", 1, "/l/DOORS.BBS", {"/f/doors"}}}},
    {"several directories, blanks and tabs between",
     "GAMES\t /l/GAMES.BBS  /f/games\t\t/cd/games   \n",
     {{"GAMES", 1, "/l/GAMES.BBS", {"/f/games", "/cd/games"}}}},
    {"comments, empty and blank lines skipped, numbered all the same",
     "# tag listing directories\n\n   \t\n  # indented comment\nA /l/a /f/a\n\nB /l/b /f/b",
     {{"A", 5, "/l/a", {"/f/a"}}, {"B", 7, "/l/b", {"/f/b"}}}},
    {"CR LF line ends",
     "A /l/a /f/a\r\nB /l/b /f/b\r\n",
     {{"A", 1, "/l/a", {"/f/a"}}, {"B", 2, "/l/b", {"/f/b"}}}},
    {"a byte order mark skipped",
     "\xEF\xBB\xBF"
     "A /l/a /f/a\n",
     {{"A", 1, "/l/a", {"/f/a"}}}},
    {"a byte order mark before a comment",
     "\xEF\xBB\xBF# areas\nA /l/a /f/a\n",
     {{"A", 2, "/l/a", {"/f/a"}}}},
    {"quoted fields hold blanks and tabs, quotes taken off",
     "GAMES \"C:\\BBS\\LISTS\\GAMES LIST.BBS\"  C:\\BBS\\GAMES \"D:\\CD\tROM\\GAMES\"\n",
     {{"GAMES", 1, "C:\\BBS\\LISTS\\GAMES LIST.BBS", {"C:\\BBS\\GAMES", "D:\\CD\tROM\\GAMES"}}}},
    {"a quoted field at the end of the line", "A /l/a \"/f/a b\"", {{"A", 1, "/l/a", {"/f/a b"}}}},
    {"a # inside a line is part of its field", "A /l/#1 /f/a#b\n", {{"A", 1, "/l/#1", {"/f/a#b"}}}},
    {"every tag character, 15 of them",
     "az_09-Z.y-x_W.V /l/a /f/a\n",
     {{"az_09-Z.y-x_W.V", 1, "/l/a", {"/f/a"}}}},
    {"no 126-character limit",
     "A /" + std::string(300, 'l') + " /f/a\n",
     {{"A", 1, "/" + std::string(300, 'l'), {"/f/a"}}}},
    {"UTF-8 in a path",
     "A \"/l/caf\xC3\xA9 list\" /f/\xE2\x82\xAC\n",
     {{"A", 1, "/l/caf\xC3\xA9 list", {"/f/\xE2\x82\xAC"}}}},
    {"a last line without its line end", "A /l/a /f/a", {{"A", 1, "/l/a", {"/f/a"}}}},
    {"a CR without LF at the very end", "A /l/a /f/a\r", {{"A", 1, "/l/a", {"/f/a"}}}},
    {"tags that only begin like a device name",
     "CONSOLE /l/a /f/a\nCOM10 /l/b /f/b\n",
     {{"CONSOLE", 1, "/l/a", {"/f/a"}}, {"COM10", 2, "/l/b", {"/f/b"}}}},
};

TEST(ReadBoardFile, ReadsTheAreasInTheOrderWritten) {
  for (const GoodCase& c : kGoodCases) {
    SCOPED_TRACE(c.name);
    const auto read = ReadBoardFile(c.text, "/srv/bbs", HostSystem::Posix);
    // The streamed message is evaluated only when the check fails, so taking the BoardFault there
    // cannot throw for a good result. ASSERT leaves the whole test, so later rows do not run after
    // such a failure.
    ASSERT_TRUE(std::holds_alternative<std::vector<BoardArea>>(read))
        << std::get<BoardFault>(read).line << ": " << std::get<BoardFault>(read).why;
    const auto& areas = std::get<std::vector<BoardArea>>(read);
    // Must stop the test on a mismatch, because the loop below indexes both lists by one count.
    ASSERT_EQ(areas.size(), c.areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(areas[i].tag, c.areas[i].tag);
      EXPECT_EQ(areas[i].line, c.areas[i].line);
      EXPECT_EQ(areas[i].listing, c.areas[i].listing);
      EXPECT_EQ(areas[i].directories, c.areas[i].directories);
    }
  }
}

struct JoinCase {
  const char* name;
  // The views point at string literals, which outlive the table.
  std::string_view path;
  std::string_view folder;
  HostSystem system;
  // The path expected after the join, for the listing and the directory alike.
  std::string_view taken;
};

// The separator put in comes from the folder when it has one: C:\TMP\SB takes a backslash even on
// POSIX, and //srv/share/bbs a slash even on Windows. The folder bbs has none, so the Windows host
// decides. Nothing is put in after a folder that ends in a separator, after the bare drive D:, or
// when the folder is empty. Dots are not resolved, so ../A.BBS and ./x keep theirs; a lone "." is
// the exception and gives the folder itself. Rooted paths and those with a drive, even D:A.BBS,
// are taken as written.
const JoinCase kJoinCases[] = {
    {"relative, POSIX", "lists/A.BBS", "/srv/bbs", HostSystem::Posix, "/srv/bbs/lists/A.BBS"},
    {"relative with a backslash", "lists\\A.BBS", "/srv/bbs", HostSystem::Posix,
     "/srv/bbs/lists\\A.BBS"},
    {"a climb is the path rule's", "../A.BBS", "/srv/bbs", HostSystem::Posix, "/srv/bbs/../A.BBS"},
    {"the folder ends in a separator", "A.BBS", "/", HostSystem::Posix, "/A.BBS"},
    {"relative, Windows", "LISTS\\A.BBS", "C:\\BBS", HostSystem::Windows, "C:\\BBS\\LISTS\\A.BBS"},
    {"Windows folder at a drive's root", "A.BBS", "D:\\", HostSystem::Windows, "D:\\A.BBS"},
    {"from the root", "/srv/A.BBS", "/x", HostSystem::Posix, "/srv/A.BBS"},
    {"from the root, backslash", "\\BBS\\A.BBS", "C:\\X", HostSystem::Windows, "\\BBS\\A.BBS"},
    {"a drive", "D:\\A.BBS", "C:\\X", HostSystem::Windows, "D:\\A.BBS"},
    {"a drive's current directory", "D:A.BBS", "C:\\X", HostSystem::Windows, "D:A.BBS"},
    {"a network root", "\\\\srv\\share\\A.BBS", "C:\\X", HostSystem::Windows,
     "\\\\srv\\share\\A.BBS"},
    {"no folder", "A.BBS", "", HostSystem::Posix, "A.BBS"},
    {"the folder's own separator", "lists/A.BBS", "C:\\TMP\\SB", HostSystem::Posix,
     "C:\\TMP\\SB\\lists/A.BBS"},
    {"a folder's slash on Windows", "A.BBS", "//srv/share/bbs", HostSystem::Windows,
     "//srv/share/bbs/A.BBS"},
    {"a folder without a separator", "A.BBS", "bbs", HostSystem::Windows, "bbs\\A.BBS"},
    {"a drive's current directory as the folder", "A.BBS", "D:", HostSystem::Windows, "D:A.BBS"},
    {"\".\" is the folder itself", ".", "/srv/bbs", HostSystem::Posix, "/srv/bbs"},
    {"\"./x\" as written", "./x", "/srv/bbs", HostSystem::Posix, "/srv/bbs/./x"},
};

TEST(ReadBoardFile, JoinsARelativePathToTheBoardFilesFolder) {
  for (const JoinCase& c : kJoinCases) {
    SCOPED_TRACE(c.name);
    // One path fills both fields, so a single row shows that listing and directory are joined by
    // the same rule. Inside the quotes a backslash is an ordinary character, not an escape.
    const std::string line = "A \"" + std::string(c.path) + "\" \"" + std::string(c.path) + "\"";
    const auto read = ReadBoardFile(line, c.folder, c.system);
    ASSERT_TRUE(std::holds_alternative<std::vector<BoardArea>>(read));
    const BoardArea& area = std::get<std::vector<BoardArea>>(read).at(0);
    EXPECT_EQ(area.listing, c.taken);
    // Comparing whole vectors also checks that there is exactly one directory.
    EXPECT_EQ(area.directories, std::vector<std::string>{std::string(c.taken)});
  }
}

struct FaultCase {
  const char* name;
  std::string text;
  // The line the fault is reported on, which for a repeated tag is the second use, not the first.
  std::size_t line;
  std::string why;
};

// Columns count characters from 1, not bytes: in the C1 row the two-byte \xC3\xA9 is column 10, so
// U+009b is column 11 although it starts at byte 12. The NUL row gives its length, 15 characters
// plus NUL and LF, because a string built from the bare literal would end at the NUL. A repeated
// tag adds "as Games" only when the two spellings differ. A text without areas is faulted on its
// last line: 3 for the comments, whose final LF starts no fourth line, and 1 for an empty text.
const FaultCase kFaultCases[] = {
    {"a tag used twice: the second use's line",
     "# x\nGAMES /l/g /f/g\nA /l/a /f/a\nGAMES /l/h /f/h\n", 4,
     "tag GAMES is used twice (first on line 2)"},
    {"a tag used twice ignoring case", "\nGames /l/g /f/g\ngAMES /l/h /f/h\n", 3,
     "tag gAMES is used twice (first on line 2 as Games)"},
    {"a tag of 16 characters", "A /l/a /f/a\nABCDEFGHIJKLMNOP /l/b /f/b\n", 2,
     "tag ABCDEFGHIJKLMNOP is longer than 15 characters"},
    {"a tag with another character", "GAMES! /l/g /f/g\n", 1,
     "tag GAMES! holds \"!\" (only letters, digits, _, - and .)"},
    {"a tag with a letter beyond ASCII", "G\xC3\x84MES /l/g /f/g\n", 1,
     "tag G\xC3\x84MES holds \"\xC3\x84\" (only letters, digits, _, - and .)"},
    {"a path as the tag", "/l/g /f/g /f/h\n", 1,
     "tag /l/g holds \"/\" (only letters, digits, _, - and .)"},
    {"an empty quoted tag", "\"\" /l/g /f/g\n", 1, "the tag is empty"},
    {"a quoted tag with a blank", "\"MY GAMES\" /l/g /f/g\n", 1, "tag \"MY GAMES\" holds a blank"},
    {"a tag that is a device name", "\nNUL /l/g /f/g\n", 2, "tag NUL names a device"},
    {"a device name in small letters", "com1 /l/g /f/g\n", 1, "tag com1 names a device"},
    {"a device name before a dot", "Lpt9.OLD /l/g /f/g\n", 1, "tag Lpt9.OLD names a device"},
    {"a quoted tag with a tab", "\"MY\tGAMES\" /l/g /f/g\n", 1, "the tag holds a tab"},
    {"a tag alone", "A /l/a /f/a\nGAMES\n", 2, "area GAMES names no listing"},
    {"a tag alone before a comment-like field", "GAMES   #\n", 1, "area GAMES names no directory"},
    {"no directory", "GAMES /l/g \t\r\n", 1, "area GAMES names no directory"},
    {"an empty quoted path", "GAMES /l/g \"\"\n", 1, "area GAMES has an empty path (\"\")"},
    {"a quote not closed", "GAMES \"/l/g /f/g\n", 1, "a double quote is not closed"},
    {"a quote not closed on the line: the next line does not close it", "GAMES \"/l/g\nx\" /f/g\n",
     1, "a double quote is not closed"},
    {"a quote inside a field", "GAMES /l/\"g\" /f/g\n", 1, "a double quote inside a field"},
    {"text after a closing quote", "GAMES \"/l/g\"x /f/g\n", 1,
     "a closing double quote is not followed by a blank"},
    {"a NUL", std::string("GAMES /l/g /f/g\0\n", 17), 1, "control character 0x00 at column 16"},
    {"an escape", "A /l/a /f/a\nGAMES /l/\x1b[2J /f/g\n", 2, "control character 0x1b at column 10"},
    {"a CR alone inside a line", "GAMES /l/g\r/f/g\n", 1, "control character 0x0d at column 11"},
    {"a Ctrl-Z", "GAMES /l/g /f/g\n\x1a", 2, "control character 0x1a at column 1"},
    {"DEL", "GAMES /l/g /f/g\x7f\n", 1, "control character 0x7f at column 16"},
    {"a C1 control", "GAMES /l/\xC3\xA9\xC2\x9B /f/g\n", 1,
     "control character U+009b at column 11"},
    {"a control character in a comment", "# \x07\n", 1, "control character 0x07 at column 3"},
    {"invalid UTF-8", "GAMES /l/caf\xE9 /f/g\n", 1, "invalid UTF-8 at column 13"},
    {"a torn sequence at the line's end", "GAMES /l/g /f/\xE2\x82\n", 1,
     "invalid UTF-8 at column 15"},
    {"an overlong form", "GAMES /l/\xC0\xAF /f/g\n", 1, "invalid UTF-8 at column 10"},
    {"a byte order mark not at the start", "A /l/a /f/a\n\xEF\xBB\xBF /l/b /f/b", 2,
     "tag \xEF\xBB\xBF holds \"\xEF\xBB\xBF\" (only letters, digits, _, - and .)"},
    {"an empty board file", "", 1, "the board file names no area"},
    {"only comments", "# one\n\n# two\n", 3, "the board file names no area"},
};

TEST(ReadBoardFile, GivesTheFirstFaultsLineAndWhy) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    const auto read = ReadBoardFile(c.text, "/srv/bbs", HostSystem::Posix);
    // One fault replaces the whole result: areas read from good lines before it are not returned.
    ASSERT_TRUE(std::holds_alternative<BoardFault>(read));
    EXPECT_EQ(std::get<BoardFault>(read).line, c.line);
    // Compared in full, so a change of wording in the reader needs the same change in the table.
    EXPECT_EQ(std::get<BoardFault>(read).why, c.why);
  }
}

}  // namespace
}  // namespace velto
