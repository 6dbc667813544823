// Which names a listing's lines list, on real directories: a 12-column key that cuts a word,
// the beginnings of a line as words joined by single blanks, the file --missing judges for a
// line, rules and banners, size columns before a date; and listings in UTF-16.

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "normal_run.h"
#include "report.h"

namespace velto::e2e {
namespace {

using Lines = std::vector<std::string>;

// The bytes of `text` (ASCII and UTF-8 of the Basic Multilingual Plane) as UTF-16 with its
// byte order mark, little- or big-endian.
std::string Utf16(std::u16string_view text, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

class ListingNamesTest : public E2eTest {
 protected:
  void SetUp() override { MakeDirs(At("board")); }

  // A file of the board, `size` bytes long.
  void Upload(const std::string& name, std::size_t size) {
    WriteFile(At("board/" + name), std::string(size, 'x'));
  }

  // Runs velto --missing on the board with `listing` (kept outside the board) and a new
  // report; the report.
  std::string RunWith(const std::string& listing) {
    WriteFile(At("FILES.BBS"), listing);
    unlink(At("report.txt").c_str());
    const RunResult result =
        RunVelto({"--missing", At("FILES.BBS"), At("board"), At("report.txt")}, temp_.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ReadFile(At("report.txt"));
  }

  // The name fields of the first section's entry lines (the 32 characters of size, date and
  // time cut off).
  static Lines Reported(const std::string& report) {
    const Lines lines = SplitLines(report);
    Lines names;
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != std::string(80, '-')) ++at;
    for (++at; at < lines.size() && lines[at] != std::string(80, '-'); ++at) {
      if (lines[at].size() > 32) names.push_back(lines[at].substr(0, lines[at].size() - 32));
    }
    return names;
  }

  // The body of the second section.
  static Lines Missing(const std::string& report) {
    const Lines lines = SplitLines(report);
    Lines body;
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].starts_with("The Following Files In The RBBS")) ++at;
    for (at += 2; at < lines.size() && lines[at] != std::string(80, '-'); ++at) {
      body.push_back(lines[at]);
    }
    return body;
  }
};

// "utils2.tar.gz": its key UTILS2.TAR.G cuts the word, so it hides no upload utils2.tar.g, and
// --missing compares utils2.tar.gz itself. A key padded with blanks lists as before.
TEST_F(ListingNamesTest, AKeyThatCutsAWordListsNoFile) {
  const std::string listing =
      "utils2.tar.gz  217  01-02-91  Utilities\r\n"
      "ABCDEFGH.TXTXYZ\r\n"
      "FOO.ZIP     more\r\n";
  Upload("utils2.tar.gz", 217);
  Upload("utils2.tar.g", 5);
  Upload("ABCDEFGH.TXT", 1);
  Upload("ABCDEFGH.TXTXYZ", 1);
  Upload("FOO.ZIP", 1);
  std::string report = RunWith(listing);
  EXPECT_EQ(Reported(report), (Lines{"ABCDEFGH.TXT", "UTILS2.TAR.G"}));
  EXPECT_EQ(Missing(report), Lines{"Nothing Missing"});
  // With utils2.tar.gz gone, its line is missing: the upload beside it does not answer it.
  ASSERT_EQ(unlink(At("board/utils2.tar.gz").c_str()), 0);
  report = RunWith(listing);
  EXPECT_EQ(Missing(report), Lines{"utils2.tar.gz  line 1"});
}

// A line lists the words it begins with joined by single blanks, never a name that runs on
// past two blanks or a tab, nor one that ends in a blank: a stranger's upload named so is
// reported, and the removal of the file the line lists shows.
TEST_F(ListingNamesTest, BeginningsAreWordsJoinedBySingleBlanks) {
  const std::string listing =
      "MY GAME.ZIP  5  02-02-91  a game\r\n"
      "FILE0001.ARJ       405  02-02-91  Description\r\n"
      "FILE0002.ZIP  1234  02-02-91  Gone\r\n"
      "TAB.ZIP\t7\t02-02-91\r\n";
  Upload("MY GAME.ZIP", 5);
  Upload("MY GAME.ZIP  5", 5);
  Upload("FILE0001.ARJ", 405);
  Upload("FILE0001.ARJ       405  02-02-91  Description", 405);
  Upload("FILE0002.ZIP ", 1234);
  Upload("TAB.ZIP", 7);
  Upload("TAB.ZIP\t7", 7);
  const std::string report = RunWith(listing);
  EXPECT_EQ(Reported(report), (Lines{"FILE0001.ARJ       405  02-02-91  DESCRIPTION",
                                     "FILE0002.ZIP ", "MY GAME.ZIP  5", "TAB.ZIP?7   "}));
  EXPECT_EQ(Missing(report), Lines{"FILE0002.ZIP  line 3"});
}

// --missing compares the file the line describes: the longest of its beginnings that is a
// file, named as the line lists it; a line none of whose names is a file is missing under its
// first word.
TEST_F(ListingNamesTest, MissingJudgesTheFileTheLineDescribes) {
  Upload("MY", 9);
  Upload("MY GAME.ZIP", 7);
  Upload("A B C", 3);
  const std::string report = RunWith(
      "MY GAME.ZIP  5  02-02-91  a game\r\n"
      "A B C  3  02-02-91  three words\r\n"
      "GONE FILE.ZIP  3  02-02-91\r\n");
  EXPECT_EQ(Missing(report), (Lines{"MY GAME.ZIP   line 1  size 5 -> 7", "GONE          line 3"}));
}

// Rules and banners (a first word without a letter or a digit) are no files; a description
// that begins with a number is no size column, a number before a date is, in each of the
// date forms RBBS and PCBoard write.
TEST_F(ListingNamesTest, RulesAreNoFilesAndASizeColumnIsFollowedByADate) {
  Upload("386.doc", 2);
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}) Upload(name, 5);
  const std::string report = RunWith(
      "*** New uploads ***\r\n"
      "=====================\r\n"
      "---- Games ----\r\n"
      "386.doc      80386 processor manual\r\n"
      "A.ZIP  1234  15-May-90  Day, month, year\r\n"
      "B.ZIP  1234  05/15/90  Slashes\r\n"
      "C.ZIP  1234  05-15-1990  Four digits\r\n"
      "D.ZIP  1234  05-15-90  Dashes\r\n"
      "1234.ZIP  5  desc\r\n");
  EXPECT_EQ(Missing(report),
            (Lines{"A.ZIP         line 5  size 1234 -> 5", "B.ZIP         line 6  size 1234 -> 5",
                   "C.ZIP         line 7  size 1234 -> 5", "D.ZIP         line 8  size 1234 -> 5",
                   "1234.ZIP      line 9"}));
}

// A listing that Notepad saved as "Unicode" (UTF-16LE) or a tool as UTF-16BE is read as its
// UTF-8 text: its first name is itself, names beyond ASCII match their UTF-8 files, and
// --missing reads it the same way.
TEST_F(ListingNamesTest, AUtf16ListingIsReadAsItsUtf8Text) {
  Upload("DOORKIT.ZIP", 371);
  Upload("caf\xC3\xA9.zip", 1);
  Upload("NEW.ZIP", 1);
  const std::u16string text =
      u"DOORKIT.ZIP   371  05-15-90  A door kit\r\n"
      u"caf\u00e9.zip  1  05-15-90  Coffee\r\n"
      u"GONE.ZIP  1  05-15-90  Gone\r\n";
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
    const std::string report = RunWith(Utf16(text, little));
    EXPECT_EQ(Reported(report), Lines{"NEW.ZIP     "});
    EXPECT_EQ(Missing(report), Lines{"GONE.ZIP      line 3"});
  }
}

// A surrogate pair is its character; an unpaired surrogate is "?", as the listing's own name.
TEST_F(ListingNamesTest, AnUnpairedSurrogateIsAQuestionMark) {
  Upload("A?B.ZIP", 1);
  Upload("\xF0\x9F\x98\x80.ZIP", 1);
  std::u16string text = u"A";
  text += static_cast<char16_t>(0xD800);
  text += u"B.ZIP\r\n\U0001F600.ZIP\r\nX";
  text += static_cast<char16_t>(0xDC00);
  text += u"Y.ZIP\r\n";
  const std::string report = RunWith(Utf16(text, true));
  EXPECT_EQ(Reported(report), Lines{});
  EXPECT_EQ(Missing(report), Lines{"X?Y.ZIP       line 3"});
}

}  // namespace
}  // namespace velto::e2e
