// Normal runs over real directory trees: what the walk takes, how paths are found, and the
// block that every run appends.

#include <algorithm>
#include <filesystem>
#include <regex>

#include "e2e_support.h"
#include "normal_run.h"
#include "report.h"

namespace velto::e2e {
namespace {

class WalkTest : public E2eTest {
 protected:
  // A file with fixed content and the date and time 05/15/90 02:07p.
  void MakeOldFile(const std::string& path, std::string_view content = "x") {
    WriteFile(path, content);
    SetMtime(path, kOldTime);
  }

  const std::time_t kOldTime = LocalTime(1990, 5, 15, 14, 7, 32);
};

TEST_F(WalkTest, ReportsTheUnlistedRegularFilesOfARealTree) {
  const std::string board = At("board");
  MakeOldFile(board + "/ALPHA.ZIP", std::string(300, 'a'));  // named by the listing
  WriteFile(board + "/beta.txt", std::string(1234, 'b'));
  SetMtime(board + "/beta.txt", LocalTime(1990, 3, 5, 14, 7, 32));
  MakeOldFile(board + "/.hidden");
  MakeOldFile(board + "/SUBDIR/INNER.TXT");
  MakeFifo(board + "/PIPE");
  WriteFile(At("target.bin"), std::string(77, 't'));
  SetMtime(At("target.bin"), LocalTime(2000, 1, 1, 0, 15, 0));
  MakeSymlink("../target.bin", board + "/LINK.DAT");   // walked: size and date of its target
  MakeSymlink("../target.bin", board + "/KNOWN.LNK");  // walked, and listed
  MakeSymlink("missing.bin", board + "/BROKEN.LNK");
  MakeSymlink("SUBDIR", board + "/DIRLINK");
  MakeOldFile(board + "/READONLY.TXT", "12345");
  SetMtime(board + "/READONLY.TXT", LocalTime(2024, 2, 29, 12, 30, 0));
  SetMode(board + "/READONLY.TXT", 0444);
  const std::string listing =
      "ALPHA.ZIP       300  05-15-90  The one listed archive\r\n"
      "KNOWN.LNK        77  01-01-00  A listed link\r\n"
      "ZULU.ZIP          1  05-15-90  Listed but not on disk\r\n";
  WriteFile(board + "/files.bbs", listing);  // lies in the scanned directory: walked too
  SetMtime(board + "/files.bbs", LocalTime(1999, 12, 31, 23, 59, 58));
  MakeDirs(At("out"));

  const NormalRun run = RunNormally({"files.bbs", board, At("out/new.txt")}, temp_.path());

  const std::string report = FindIgnoringCase(At("out"), "NEW.TXT");
  ASSERT_FALSE(report.empty()) << "no report in " << At("out");
  EXPECT_TRUE(
      ReportIs(run, report,
               ExpectedBlock(Upper(board), "FILES.BBS",
                             {
                                 Line("BETA.TXT    ", "      1234", "03/05/90", "02:07p"),
                                 Line("FILES.BBS   ", Padded(std::to_string(listing.size()), 10),
                                      "12/31/99", "11:59p"),
                                 Line("LINK.DAT    ", "        77", "01/01/00", "00:15a"),
                                 Line("READONLY.TXT", "         5", "02/29/24", "12:30p"),
                             })));
}

TEST_F(WalkTest, RelativeScanPathIsFoundFromTheStartingDirectory) {
  MakeOldFile(At("board/ONE.TXT"), "one");
  // The listing names itself and the report, both of which lie in the scanned directory.
  WriteFile(At("board/files.bbs"), "FILES.BBS      1\r\nREPORT.TXT     1\r\n");

  const NormalRun run = RunNormally({"files.bbs", "board", "report.txt"}, temp_.path());

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(At("board"), "REPORT.TXT"),
                       ExpectedBlock("BOARD", "FILES.BBS",
                                     {Line("ONE.TXT     ", "         3", "05/15/90", "02:07p")})));
}

TEST_F(WalkTest, MixedCaseTreeIsFoundThroughCapitalisedPaths) {
  MakeOldFile(At("Board/Uploads/Game.Zip"), "game");
  MakeOldFile(At("Board/Uploads/readme.TXT"), "read me");
  WriteFile(At("Board/Files.Bbs"), "GAME.ZIP       4  05-15-90  A game\r\n");
  WriteFile(At("Board/Report.Txt"), "OLD REPORT\r\n");
  std::string scan = "C:" + Upper(At("Board/Uploads"));
  std::replace(scan.begin(), scan.end(), '/', '\\');

  const NormalRun run = RunNormally({"..\\files.bbs", scan, "..\\report.txt"}, temp_.path());

  // The existing mixed-case report is extended; no second report is made beside it.
  EXPECT_TRUE(ReportIs(run, At("Board/Report.Txt"),
                       "OLD REPORT\r\n" + ExpectedBlock(scan, "..\\FILES.BBS",
                                                        {Line("README.TXT  ", "         7",
                                                              "05/15/90", "02:07p")})));
  const auto tree = SnapshotTree(At("Board"));
  EXPECT_EQ(tree.size(), 5u) << "Files.Bbs, Report.Txt, Uploads and its two files only";
}

TEST_F(WalkTest, RelativeListingIsReadFromTheScannedDirectory) {
  MakeOldFile(At("board/X.ZIP"));
  MakeOldFile(At("board/Y.ZIP"));
  WriteFile(At("board/files.bbs"), "X.ZIP          1\r\nFILES.BBS      1\r\n");
  // A decoy in the starting directory, which names the other file.
  WriteFile(At("files.bbs"), "Y.ZIP          1\r\n");

  const NormalRun run = RunNormally({"FILES.BBS", "board", "..\\NEW.TXT"}, temp_.path());

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "FILES.BBS",
                                     {Line("Y.ZIP       ", "         1", "05/15/90", "02:07p")})));
}

TEST_F(WalkTest, ReportInScannedDirectoryGetsItsOwnLineAndEachRunAddsABlock) {
  MakeOldFile(At("board/ZED.ZIP"), "zed");
  WriteFile(At("board/files.bbs"), "FILES.BBS      1\r\n");
  const std::string zed = Line("ZED.ZIP     ", "         3", "05/15/90", "02:07p");

  const NormalRun first = RunNormally({"files.bbs", "board", "new.txt"}, temp_.path());
  const std::string report = FindIgnoringCase(At("board"), "NEW.TXT");
  ASSERT_FALSE(report.empty());
  // Made before the walk, the report is met like any other file, while its header still
  // waits in the write buffer.
  const std::string first_block = ReadFile(report);
  std::string masked;
  ASSERT_TRUE(MaskStamps(first_block, first.started, first.ended, masked));
  const std::vector<std::string> lines = SplitLines(masked);
  ASSERT_GE(lines.size(), 7u) << Visible(first_block);
  EXPECT_TRUE(
      std::regex_match(lines[5], std::regex(R"(NEW\.TXT {16}0  \d\d/\d\d/\d\d  \d\d:\d\d[ap]  )")))
      << lines[5];
  std::vector<std::string> first_body{lines[5], zed};
  EXPECT_TRUE(ReportIs(first, report, ExpectedBlock("BOARD", "FILES.BBS", first_body)));

  // The second run meets the report as the first run left it.
  const off_t size_after_first = FileSize(report);
  const std::time_t mtime_after_first = Mtime(report);
  const NormalRun second = RunNormally({"files.bbs", "board", "new.txt"}, temp_.path());
  const NormalRun both{first.started, second.ended, second.result};
  EXPECT_TRUE(ReportIs(
      both, report,
      ExpectedBlock("BOARD", "FILES.BBS", first_body) +
          ExpectedBlock("BOARD", "FILES.BBS",
                        {LineAsMet("NEW.TXT", size_after_first, mtime_after_first), zed})));
}

TEST_F(WalkTest, DirectoryWithoutRegularFilesGivesNothingDone) {
  MakeDirs(At("board/SUBDIR"));
  MakeOldFile(At("board/.hidden"));
  MakeFifo(At("board/PIPE"));
  WriteFile(At("files.bbs"), "");

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS", {"Nothing Done"})));
}

TEST_F(WalkTest, AllFilesListedGivesTheHeaderStraightFollowedByTheFooter) {
  MakeOldFile(At("board/A.ZIP"));
  MakeOldFile(At("board/B.ZIP"));
  WriteFile(At("files.bbs"), "A.ZIP          1  05-15-90\r\nB.ZIP          1  05-15-90\r\n");

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS", {})));
}

// The repository's sample board: its listing names files by a long name, in small letters and
// on a line ended by LF alone, and only the files it does not name are reported.
TEST_F(WalkTest, SampleBoardReportsOnlyItsUnlistedFiles) {
  std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/examples/board", At("board"));
  const NormalRun run = RunNormally({"FILES.BBS", "board", "NEW.TXT"}, temp_.path());
  ASSERT_EQ(run.result.exit_code, 0) << run.result.out;

  // The names of the body's lines, between the two rules.
  std::vector<std::string> reported;
  int rules = 0;
  for (const std::string& line : SplitLines(ReadFile(At("board/NEW.TXT")))) {
    if (line == std::string(80, '-')) {
      ++rules;
    } else if (rules == 1) {
      reported.push_back(line.substr(0, line.find("  ")));
    }
  }
  // The board file and the listing lie in the directory, as on many boards; the areas'
  // folders are directories, never reported.
  EXPECT_EQ(reported, (std::vector<std::string>{"BOARD.TXT", "DOORKIT.ZIP", "FILES.BBS", "NEW.TXT",
                                                "NEWGAME.ZIP", "README.TXT"}));
}

TEST_F(WalkTest, ListingKeysDecideWhichFilesAreReported) {
  struct Case {
    const char* file;
    bool reported;
  };
  const Case cases[] = {
      {"FOO.ZIP", false},           // alone on its line (ls > FILES.BBS)
      {"ONEBLANK.ZIP", false},      // one blank after the name, at a line start
      {"TABBED.ZIP", false},        // a tab after the name, at a line start
      {"HIDDEN.EXE", false},        // after a comma, by its 12 columns (the DOS rule)
      {"EVIL.EXE", true},           // after a comma, one blank after it: description text
      {"EVIL-PAYLOAD.EXE", true},   // a long name after a comma: description text
      {"JOINED.ZIP", false},        // a byte order mark at a later line's start (cat)
      {"INLINE.ZIP", true},         // after a byte order mark inside a line
      {"BAR.ZIP", false},           // leading blanks dropped before the 12 characters
      {"TAB.ZIP", false},           // a leading tab dropped too
      {"ABCDEFGH.TXT", false},      // exactly 12 characters alone on the line
      {"LOWER.ZIP", false},         // small letters match capitals
      {"MIXED.ZIP", false},         // and so do mixed ones
      {"QUOTED.ZIP", false},        // a quoted item keeps its blanks
      {"COMMA.ZIP", false},         // the item after a comma counts
      {"LFONE.ZIP", false},         // a line feed alone ends a line
      {"LFTWO.ZIP", false},         // LF CR are two line ends, an empty item between
      {"CRONLY.ZIP", false},        // a carriage return alone ends a line
      {"LINUX-6.1.TAR.XZ", false},  // a long name followed by a blank
      {"LINUX-6.1.TAR", true},      // only the beginning of the long name's word
      {"AFTERZ.ZIP", true},         // behind the Ctrl-Z nothing is read
  };
  for (const Case& c : cases) MakeOldFile(At("board/") + c.file);
  WriteFile(At("files.bbs"),
            std::string("\xEF\xBB\xBF"  // a byte order mark first
                        "FOO.ZIP\r\n"
                        "  BAR.ZIP     1  05-15-90\r\n"
                        "\tTAB.ZIP     1  05-15-90\r\n"
                        "ABCDEFGH.TXT\r\n"
                        "lower.zip     1  05-15-90\r\n"
                        "Mixed.Zip     1  05-15-90\r\n"
                        "\"QUOTED.ZIP  \"\r\n"
                        "XYZ.ZIP       1  a description, COMMA.ZIP   after the comma\r\n"
                        "LFONE.ZIP     1\nLFTWO.ZIP     1\n\r"
                        "CRONLY.ZIP    1\r"
                        "linux-6.1.tar.xz  1  05-15-90  Kernel\r\n"
                        "oneblank.zip 1 05-15-90 A file\n"
                        "tabbed.zip\t1\t05-15-90\tA file\n"
                        "Photo,HIDDEN.EXE     by me\r\n"
                        "GAME.ZIP      1  Great game,evil.exe by me,evil-payload.exe\r\n"
                        "\xEF\xBB\xBFJOINED.ZIP 1\r\n"
                        "X.ZIP 1 \xEF\xBB\xBFINLINE.ZIP\r\n"
                        "\x1a"
                        "AFTERZ.ZIP    1\r\n"));

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  std::vector<std::string> body;
  std::vector<std::string> names;
  for (const Case& c : cases) {
    if (c.reported) names.emplace_back(c.file);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    body.push_back(Line(NameField(name), "         1", "05/15/90", "02:07p"));
  }
  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS", body)));
}

TEST_F(WalkTest, ALookAlikeIsListedOnlyByItsOwnSpellingAndShownAsSpelled) {
  struct Case {
    const char* rule;
    std::string listing;
    std::vector<std::string> files;
    std::vector<std::string> reported;  // the names the report shows, in its order
  };
  const Case cases[] = {
      {"two uploads beside a listed name",
       "GOOD.ZIP     1\r\nONLY.ZIP     1\r\n",
       {"GOOD.ZIP", "good.zip", "Good.Zip", "only.zip"},
       {"Good.Zip", "good.zip"}},
      {"the listing spells the small letters",
       "good.zip 1\r\n",
       {"GOOD.ZIP", "good.zip"},
       {"GOOD.ZIP"}},
      {"no spelling of the pair is listed",
       "Good.zip 1\r\n",
       {"GOOD.ZIP", "good.zip"},
       {"GOOD.ZIP", "good.zip"}},
      {"both spellings listed", "GOOD.ZIP 1\r\ngood.zip 1\r\n", {"GOOD.ZIP", "good.zip"}, {}},
      {"a long name",
       "Linux-6.1.tar.xz  1\r\n",
       {"Linux-6.1.tar.xz", "linux-6.1.tar.xz"},
       {"linux-6.1.tar.xz"}},
      {"control bytes still shown as ?",
       "CTL\x01.ZIP  1\r\n",
       {"CTL\x01.ZIP", "ctl\x01.zip"},
       {"ctl?.zip"}},
      {"names alike only in their control bytes are no look-alikes",
       "A?.ZIP 1\r\n",
       {"a\x01.zip", "A\x02.ZIP"},
       {}},
      {"a name without a look-alike keeps the match ignoring case",
       "README.TXT 1\r\n",
       {"readme.txt", "other.txt"},
       {"OTHER.TXT"}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string board = "board" + std::to_string(++round);
    for (const std::string& file : c.files) MakeOldFile(At(board + "/" + file));
    WriteFile(At("files.bbs"), c.listing);
    const std::string report = "NEW" + std::to_string(round) + ".TXT";

    const NormalRun run = RunNormally({"..\\files.bbs", board, "..\\" + report}, temp_.path());

    std::vector<std::string> body;
    for (const std::string& name : c.reported) {
      body.push_back(Line(NameField(name), "         1", "05/15/90", "02:07p"));
    }
    EXPECT_TRUE(ReportIs(run, At(report), ExpectedBlock(Upper(board), "..\\FILES.BBS", body)));
  }
}

TEST_F(WalkTest, NamesAreCapitalisedShownWholeAndWalkedInByteOrder) {
  struct Case {
    std::string on_disk;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"b.txt", "B.TXT"},
      {"C.TXT", "C.TXT"},
      {"a.txt", "A.TXT"},
      {"Readme.Md", "README.MD"},
      {"long-file-name.text", "LONG-FILE-NAME.TEXT"},  // longer than 12: shown whole
      {"tab\x01"
       "ctl",
       "TAB?CTL"},  // a control byte shows as ?
      {"del\x7f", "DEL?"},
      {"caf\xc3\xa9", "CAF\xc3\xa9"},  // bytes above 127 stay as they are
  };
  for (const Case& c : cases) MakeOldFile(At("board/") + c.on_disk);
  WriteFile(At("files.bbs"), "");

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  std::vector<std::string> shown;
  for (const Case& c : cases) shown.push_back(c.shown);
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> body;
  for (const std::string& name : shown) {
    body.push_back(Line(NameField(name), "         1", "05/15/90", "02:07p"));
  }
  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS", body)));
}

TEST_F(WalkTest, ListingOfThreeThousandItemsLoads) {
  std::string listing;
  for (int i = 1; i <= 3000; ++i) {
    char item[32];
    std::snprintf(item, sizeof item, "F%04d.ZIP       1\r\n", i);
    listing += item;
  }
  WriteFile(At("files.bbs"), listing);
  MakeOldFile(At("board/F3000.ZIP"));  // the last item
  MakeOldFile(At("board/F3001.ZIP"));

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS",
                                     {Line("F3001.ZIP   ", "         1", "05/15/90", "02:07p")})));
}

TEST_F(WalkTest, ListingOfOneHugeLineLoadsInLittleMemory) {
  // A key is 12 characters at most: the reader keeps no more of a line than can still
  // become part of one, however long the line.
  constexpr size_t kLineBytes = size_t{256} << 20;
  constexpr long kPeakLimitKib = 64 << 10;
  WriteFilledFile(At("files.bbs"), 'x', kLineBytes, "\r\nONE.ZIP        1\r\n");
  MakeOldFile(At("board/ONE.ZIP"));
  MakeOldFile(At("board/TWO.ZIP"));

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS",
                                     {Line("TWO.ZIP     ", "         1", "05/15/90", "02:07p")})));
  EXPECT_LT(run.result.peak_kib, kPeakLimitKib)
      << "peak memory in KiB for a line of " << (kLineBytes >> 20) << " MiB";
}

TEST_F(WalkTest, StartDirectoryDeeperThanDosAllowsIsRestored) {
  // 63 characters is all DOS keeps of a current directory: the run must come back here all
  // the same, or the restore at its end fails with "Path not found".
  const std::string deep = At("start/a-directory-name-long-enough/to-go-past-what-dos-keeps-of-it");
  ASSERT_GT(deep.size() - 1, 63u);
  MakeDirs(deep);
  MakeOldFile(At("board/ONE.ZIP"));
  WriteFile(At("files.bbs"), "");

  const NormalRun run = RunNormally({"..\\files.bbs", At("board"), "..\\new.txt"}, deep);

  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock(Upper(At("board")), "..\\FILES.BBS",
                                     {Line("ONE.ZIP     ", "         1", "05/15/90", "02:07p")})));
}

}  // namespace
}  // namespace velto::e2e
