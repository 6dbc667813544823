// --lines on real archives made here with the system's own tools: the listing lines and their
// descriptions, the archives strangers send (damaged, encrypted, bombs, too many members), the
// refusals of the lines file, "--lines -", and the round trip through the listing.

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "e2e_support.h"
#include "report.h"

namespace velto::e2e {
namespace {

// Whether a program is on the PATH.
bool Have(const std::string& program) {
  return RunProgram({"/bin/sh", "-c", "command -v " + program + " >/dev/null"}, {}).exit_code == 0;
}

class ListingLinesTest : public E2eTest {
 protected:
  void SetUp() override {
    MakeDirs(Board());
    MakeDirs(At("work"));
    WriteFile(
        Board() + "/FILES.BBS",
        "LISTED.ZIP     100  03-12-90  Listed\r\nFILES.BBS        0  03-12-90  This list\r\n");
    WriteFile(Board() + "/LISTED.ZIP", "listed");
    SetMtime(Board() + "/LISTED.ZIP", LocalTime(1990, 3, 12, 10, 0, 0));
  }

  std::string Board() const { return At("board"); }
  std::string LinesPath() const { return At("new-lines.txt"); }

  // Runs a shell command in the work folder; fails the test when it fails.
  void Sh(const std::string& command) {
    const RunResult result = RunProgram({"/bin/sh", "-c", command}, {At("work")});
    ASSERT_EQ(result.exit_code, 0) << command << "\n" << result.err;
  }
  // An archive made by `tool` (run in the work folder, "$OUT" naming the archive) from the
  // files given, copied into the board under `name` with a fixed date.
  void MakeArchive(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& tool) {
    Sh("rm -rf in && mkdir in");
    for (const auto& [path, bytes] : files) WriteFile(At("work/in/" + path), bytes);
    Sh("cd in && OUT=" + Board() + "/" + name + " && " + tool);
    SetMtime(Board() + "/" + name, LocalTime(2026, 12, 30, 12, 0, 0));
  }
  // velto --lines LinesPath() FILES.BBS board REPORT, the report outside the board.
  RunResult RunWithLines(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--lines", LinesPath()};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {"FILES.BBS", Board(), At("report.txt")});
    return RunVelto(args, temp_.path());
  }
  // The lines written for `name`: from its line to the next line that is no continuation.
  std::string LinesOf(const std::string& name) {
    const std::string all = ReadFile(LinesPath());
    std::size_t at = all.rfind(name, 0) == 0 ? 0 : all.find("\n" + name);
    if (at == std::string::npos) return "<none>";
    if (all[at] == '\n') ++at;
    std::size_t end = at;
    do {
      end = all.find('\n', end) + 1;
    } while (end < all.size() && all[end] == ' ');
    return all.substr(at, end - at);
  }
};

const std::string kIndent(32, ' ');

// Writes a CAB whose one MSZIP folder holds "zeros" (MIB mebibytes of zero bytes) and then
// the file given: python3 make_cab.py OUT MIB FILE.
const char* const kMakeCab = R"(import struct, sys, zlib
out, mib, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
extra = open(name, "rb").read()
def block(data):
    packed = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = b"CK" + packed.compress(data) + packed.flush()
    return struct.pack("<IHH", 0, len(body), len(data)) + body
zero = block(bytes(32768))
blocks = [zero] * (mib * 32) + [block(extra)]
files = [(mib << 20, 0, b"zeros"), (len(extra), mib << 20, name.encode())]
entries = b"".join(struct.pack("<IIHHHH", size, start, 0, 0x5a21, 0, 0x20) + n + b"\0"
                   for size, start, n in files)
data_at = 36 + 8 + len(entries)
total = data_at + sum(len(b) for b in blocks)
head = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, 44, 0, 3, 1, 1, len(files), 0, 0, 0)
folder = struct.pack("<IHH", data_at, len(blocks), 1)
with open(out, "wb") as f:
    f.write(head + folder + entries + b"".join(blocks))
)";

// A tar.gz of `mib` MiB of zeros and then the named file, written as one gzip stream that
// repeats the deflate block of one MiB of zeros (each ended by a full flush, so that they are
// alike): the same bytes a compressor would make of them, without compressing them all.
const char* const kMakeTarGz = R"(import struct, sys, tarfile, zlib
out, mib, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
extra = open(name, "rb").read()
def header(member, size):
    info = tarfile.TarInfo(member)
    info.size = size
    return info.tobuf(tarfile.GNU_FORMAT)
head = header("zeros", mib << 20)
rest = header(name, len(extra)) + extra + bytes(-len(extra) % 512) + bytes(1024)
chunk = bytes(1 << 20)
packer = zlib.compressobj(9, zlib.DEFLATED, -15)
body = packer.compress(head) + packer.flush(zlib.Z_FULL_FLUSH)
zero = packer.compress(chunk) + packer.flush(zlib.Z_FULL_FLUSH)
crc = zlib.crc32(head)
for _ in range(mib):
    crc = zlib.crc32(chunk, crc)
crc = zlib.crc32(rest, crc)
end = packer.compress(rest) + packer.flush()
size = len(head) + (mib << 20) + len(rest)
with open(out, "wb") as f:
    f.write(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff" + body + zero * mib + end)
    f.write(struct.pack("<II", crc, size & 0xFFFFFFFF))
)";

TEST_F(ListingLinesTest, ZipAndTarGzDescriptionsBecomeListingLines) {
  MakeArchive("game.zip",
              {{"FILE_ID.DIZ",
                "\x1b[1;33mSuper Game\x1b[0m\tv2.0\r\n"
                "\xc9\xcd\xcd\xbb box, \"quoted\"\r\n\r\n"
                "A line much longer than the forty-five columns allowed\r\n\r\n"},
               {"GAME.EXE", "MZ"}},
              "zip -q -X \"$OUT\" FILE_ID.DIZ GAME.EXE");
  MakeArchive("tools.tar.gz", {{"tools/docs/file_id.diz", "Tools in a folder\n"}, {"tools/a", "a"}},
              "tar czf \"$OUT\" tools");
  MakeArchive("SDI.ZIP", {{"DESC.SDI", "From DESC.SDI\r\n"}}, "zip -q -X \"$OUT\" DESC.SDI");
  MakeArchive("BOTH.ZIP", {{"DESC.SDI", "not this\r\n"}, {"FILE_ID.DIZ", "FILE_ID.DIZ wins\r\n"}},
              "zip -q -X \"$OUT\" DESC.SDI FILE_ID.DIZ");
  WriteFile(Board() + "/README.TXT", "plain text\r\n");
  SetMtime(Board() + "/README.TXT", LocalTime(2026, 12, 30, 12, 0, 0));

  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const off_t game_size = FileSize(Board() + "/game.zip");
  EXPECT_EQ(Visible(LinesOf("game.zip")),
            Visible("game.zip    " + std::string(10 - std::to_string(game_size).size(), ' ') +
                    std::to_string(game_size) + "  12-30-26  Super Game v2.0\r\n" + kIndent +
                    "| \xc9\xcd\xcd\xbb box; 'quoted'\r\n" + kIndent + "|\r\n" + kIndent +
                    "| A line much longer than the forty-five column\r\n"));
  EXPECT_NE(LinesOf("tools.tar.gz").find("  12-30-26  Tools in a folder\r\n"), std::string::npos)
      << LinesOf("tools.tar.gz");
  EXPECT_NE(LinesOf("SDI.ZIP").find("  From DESC.SDI\r\n"), std::string::npos);
  EXPECT_NE(LinesOf("BOTH.ZIP").find("  FILE_ID.DIZ wins\r\n"), std::string::npos);
  EXPECT_EQ(LinesOf("README.TXT"), "README.TXT          12  12-30-26\r\n");
  EXPECT_EQ(LinesOf("LISTED.ZIP"), "<none>") << "a listed file gets no line";
}

// A stranger's description reaches the lines file, and the terminal that shows it, without a
// control: C1 controls in UTF-8 and the sequences they begin, ESC strings and designations
// with their payload; a UTF-8 description cut at 45 characters, a code page 437 one at 45
// bytes with its lone bytes 128 to 159 kept.
TEST_F(ListingLinesTest, DescriptionsLoseEveryControlAndAreCutByCharacters) {
  std::string e_acute_50, e_acute_30, e_acute_45, e_acute_22;
  for (int i = 0; i < 50; ++i) e_acute_50 += "\xc3\xa9";
  e_acute_30 = e_acute_50.substr(0, 60);
  e_acute_45 = e_acute_50.substr(0, 90);
  e_acute_22 = e_acute_50.substr(0, 44);
  MakeArchive("UTF8.ZIP",
              {{"FILE_ID.DIZ",
                "\xc2\x9b"
                "1;31mCaf\xc3\xa9 Game\xc2\x9b"
                "0m\xc2\x9d"
                "0;owned\x07 v1\xc2\x85\r\n"
                "\x1bP$qm\x1b\\\x1b(0lqk\x1b(B\x1b_apc\x1b\\ box\r\n"
                "\xc2\x90"
                "dcs\xc2\x9c\xc2\x98"
                "sos\x07\xc2\x9e"
                "pm\x1b\\\xc2\x9f"
                "apc\xc2\x9c"
                "end\x1bXsos\x1b\\\x1b^pm\x07\r\n" +
                    e_acute_50 + "\r\n\xc2\x9d" + "8;;http://evil/ unterminated\r\nhidden\r\n"}},
              "zip -q -X \"$OUT\" FILE_ID.DIZ");
  MakeArchive("CP437.ZIP",
              {{"FILE_ID.DIZ",
                "\xc9\xcd\xbb 5\x9b \x80\x9f\xc2\x9b"
                "2J end\r\n" +
                    e_acute_30 + "\r\n"}},
              "zip -q -X \"$OUT\" FILE_ID.DIZ");

  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto head = [this](const std::string& name) {
    const std::string size = std::to_string(FileSize(Board() + "/" + name));
    return name + std::string(12 - name.size(), ' ') + ' ' + std::string(9 - size.size(), ' ') +
           size + "  12-30-26  ";
  };
  EXPECT_EQ(Visible(LinesOf("UTF8.ZIP")),
            Visible(head("UTF8.ZIP") + "Caf\xc3\xa9 Game v1\r\n" + kIndent + "| lqk box\r\n" +
                    kIndent + "| end\r\n" + kIndent + "| " + e_acute_45 + "\r\n"));
  EXPECT_EQ(Visible(LinesOf("CP437.ZIP")),
            Visible(head("CP437.ZIP") + "\xc9\xcd\xbb 5\x9b \x80\x9f end\r\n" + kIndent + "| " +
                    e_acute_22 + "\xc3\r\n"));
}

TEST_F(ListingLinesTest, SevenZipWhereItsToolIsInstalled) {
  if (!Have("7z")) GTEST_SKIP() << "no 7z";
  MakeArchive("SEVEN.7Z",
              {{"FILE_ID.DIZ", "Packed by 7-Zip\r\n"}, {"x.bin", std::string(5000, 'x')}},
              "7z a -bd -bso0 \"$OUT\" x.bin FILE_ID.DIZ");
  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(LinesOf("SEVEN.7Z").find("  Packed by 7-Zip\r\n"), std::string::npos)
      << LinesOf("SEVEN.7Z");
}

// Archives from strangers: each gives a line without description and one line on standard
// error, never a failed run.
TEST_F(ListingLinesTest, HostileArchivesGiveNoDescriptionAndOneStderrLine) {
  // Damaged: a real zip cut in half.
  MakeArchive("CUT.ZIP", {{"FILE_ID.DIZ", std::string(20000, 'd')}},
              "zip -q -X -0 \"$OUT\" FILE_ID.DIZ && truncate -s 5000 \"$OUT\"");
  // Encrypted.
  MakeArchive("LOCKED.ZIP", {{"FILE_ID.DIZ", "secret\r\n"}},
              "zip -q -X -P password \"$OUT\" FILE_ID.DIZ");
  // A tar.gz that unpacks to far more than the limit before its description.
  WriteFile(At("work/make_tgz.py"), kMakeTarGz);
  MakeArchive("BOMB.TGZ", {{"FILE_ID.DIZ", "after the bomb\r\n"}},
              "python3 ../make_tgz.py \"$OUT\" 300 FILE_ID.DIZ");
  // The same bomb as a CAB member (MSZIP, one deflate block per 32 KiB): libarchive goes past
  // it by unpacking it.
  WriteFile(At("work/make_cab.py"), kMakeCab);
  MakeArchive("BOMB.CAB", {{"FILE_ID.DIZ", "after the bomb\r\n"}},
              "python3 ../make_cab.py \"$OUT\" 300 FILE_ID.DIZ");
  // Not an archive though named as one.
  WriteFile(Board() + "/FAKE.ZIP", "this is no zip at all\r\n");
  SetMtime(Board() + "/FAKE.ZIP", LocalTime(2026, 12, 30, 12, 0, 0));
  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const char* name : {"CUT.ZIP", "LOCKED.ZIP", "BOMB.TGZ", "BOMB.CAB", "FAKE.ZIP"}) {
    SCOPED_TRACE(name);
    const std::string lines = LinesOf(name);
    // One line that ends after its date: no description.
    EXPECT_TRUE(std::regex_match(lines, std::regex(std::string(name) + " +[0-9]+  12-30-26\r\n")))
        << Visible(lines);
    EXPECT_EQ(lines.find('|'), std::string::npos) << Visible(lines);
    const std::string said = "velto: " + std::string(name) + ": no description: ";
    const std::size_t first = result.err.find(said);
    EXPECT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << "one line only";
  }
  EXPECT_NE(result.err.find("LOCKED.ZIP: no description: encrypted"), std::string::npos)
      << result.err;
  for (const char* bomb : {"BOMB.TGZ", "BOMB.CAB"}) {
    EXPECT_NE(result.err.find(std::string(bomb) + ": no description: unpacks to more than 256 MiB"),
              std::string::npos)
        << result.err;
  }
}

// A 64 MiB FILE_ID.DIZ costs its first 64 KiB; an archive of more members than are looked at
// is told.
TEST_F(ListingLinesTest, AHugeDescriptionAndTooManyMembersAreBounded) {
  MakeArchive("HUGE.ZIP", {},
              "head -c 67108864 /dev/zero | tr '\\0' 'A' > FILE_ID.DIZ && zip -q -X \"$OUT\" "
              "FILE_ID.DIZ");
  MakeArchive("MANY.ZIP", {},
              "mkdir m && cd m && seq -f 'f%04g' 1 4200 | xargs touch && echo late > FILE_ID.DIZ "
              "&& zip -q -X \"$OUT\" f* FILE_ID.DIZ");
  // 4,096 members, the description the last of them: all are looked at.
  MakeArchive("EXACT.ZIP", {},
              "mkdir m && cd m && seq -f 'f%04g' 1 4095 | xargs touch && echo last > FILE_ID.DIZ "
              "&& zip -q -X \"$OUT\" f* FILE_ID.DIZ");
  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(LinesOf("HUGE.ZIP").find("  " + std::string(45, 'A') + "\r\n"), std::string::npos);
  EXPECT_EQ(LinesOf("MANY.ZIP").find('|'), std::string::npos);
  EXPECT_NE(result.err.find("velto: MANY.ZIP: no description: more than 4096 members"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("HUGE.ZIP"), std::string::npos) << result.err;
  EXPECT_NE(LinesOf("EXACT.ZIP").find("  last\r\n"), std::string::npos) << LinesOf("EXACT.ZIP");
  EXPECT_EQ(result.err.find("EXACT.ZIP"), std::string::npos) << result.err;
}

TEST_F(ListingLinesTest, ANameNoListingLineCanHoldIsToldNotWritten) {
  WriteFile(Board() + "/a,b.zip", "x");
  WriteFile(Board() + "/ lead.zip", "x");
  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFile(LinesPath()).find("a,b.zip"), std::string::npos);
  EXPECT_EQ(ReadFile(LinesPath()).find(" lead.zip"), std::string::npos);
  EXPECT_NE(result.err.find("velto: a,b.zip: no listing line (the name has a comma), to be added "
                            "by hand\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("velto:  lead.zip: no listing line (the name has a leading blank)"),
            std::string::npos)
      << result.err;
}

// A stranger's name reaches standard error with its control bytes shown as the report shows
// them: an ESC sequence in it would set the operator's terminal title.
TEST_F(ListingLinesTest, ControlBytesOfANameNeverReachStandardError) {
  WriteFile(Board() + "/Esc\x1b]0;owned\x07.zip", "x");
  const RunResult result = RunWithLines();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err,
            "velto: Esc?]0;owned?.zip: no listing line (the name has a control character), to be "
            "added by hand\n");
}

// With "--lines -" standard output is the lines': a report named by descriptor 1 would go to
// standard error instead, lost with it.
TEST_F(ListingLinesTest, DashIsRefusedWhenTheReportIsStandardOutput) {
  WriteFile(Board() + "/NEW.ZIP", "x");
  for (const char* report : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(report);
    const RunResult result = RunVelto({"--lines", "-", "FILES.BBS", Board(), report}, temp_.path());
    EXPECT_EQ(result.exit_code, 75);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("velto: -: refused as the lines file: it is the report\n"),
              std::string::npos)
        << result.err;
  }
}

// A line for "setup.exe v2" would also list SETUP.EXE, hiding a later upload of that name.
TEST_F(ListingLinesTest, ANameWithABlankGetsNoLineThatWouldHideAnotherUpload) {
  WriteFile(Board() + "/setup.exe v2", "x");
  const RunResult first = RunWithLines();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(ReadFile(LinesPath()).find("setup.exe"), std::string::npos) << ReadFile(LinesPath());
  EXPECT_NE(first.err.find("velto: setup.exe v2: no listing line (the name has a blank), to be "
                           "added by hand\n"),
            std::string::npos)
      << first.err;
  const std::string listing = ReadFile(Board() + "/FILES.BBS");
  WriteFile(Board() + "/FILES.BBS", listing + ReadFile(LinesPath()));
  WriteFile(Board() + "/setup.exe", "x");
  const RunResult second = RunVelto({"FILES.BBS", Board(), At("second.txt")}, temp_.path());
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_NE(ReadFile(At("second.txt")).find("\nSETUP.EXE "), std::string::npos)
      << ReadFile(At("second.txt"));
}

// The lines file pads its names as the report does: by characters for a name in UTF-8.
TEST_F(ListingLinesTest, NamesOfOtherScriptsArePaddedByTheirCharacters) {
  const std::string privet = "\u043F\u0440\u0438\u0432\u0435\u0442.zip";  // привет.zip
  for (const std::string& name : {privet, std::string("caf\xE9.zip")}) {
    WriteFile(Board() + "/" + name, "12345");
    SetMtime(Board() + "/" + name, LocalTime(1990, 3, 12, 10, 0, 0));
  }
  const RunResult run = RunWithLines();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(LinesOf(privet), privet + "  " + "         5  03-12-90\r\n");
  EXPECT_EQ(LinesOf("caf\xE9.zip"), "caf\xE9.zip    " + std::string("         5  03-12-90\r\n"));
}

// Appended to the listing, the lines make the next run report nothing new.
TEST_F(ListingLinesTest, TheLinesAppendedToTheListingListEveryFileTheyWereMadeFor) {
  MakeArchive("game.zip", {{"FILE_ID.DIZ", "One\r\nTwo, with a comma\r\n\"Three\"\r\n"}},
              "zip -q -X \"$OUT\" FILE_ID.DIZ");
  for (const char* name :
       {"UPPER.ZIP", "lower.zip", "Mixed.Zip", "a-very-long-name-of-an-upload.tar.gz",
        "TWELVE.CHARS", "caf\xc3\xa9.zip"}) {
    WriteFile(Board() + "/" + name, "x");
  }
  ASSERT_EQ(RunWithLines().exit_code, 0);
  const std::string listing = ReadFile(Board() + "/FILES.BBS");
  WriteFile(Board() + "/FILES.BBS", listing + ReadFile(LinesPath()));
  const RunResult second = RunVelto({"FILES.BBS", Board(), At("second.txt")}, temp_.path());
  ASSERT_EQ(second.exit_code, 0) << second.err;
  std::string masked;
  ASSERT_TRUE(MaskStamps(ReadFile(At("second.txt")), 0, time(nullptr) + 5, masked));
  EXPECT_EQ(Visible(masked), Visible(ExpectedBlock(Upper(Board()), "FILES.BBS", {})));
}

TEST_F(ListingLinesTest, DashWritesTheLinesAloneToStandardOutput) {
  WriteFile(Board() + "/NEW.ZIP", "x");
  SetMtime(Board() + "/NEW.ZIP", LocalTime(2026, 12, 30, 12, 0, 0));
  const RunResult result =
      RunVelto({"--lines", "-", "FILES.BBS", Board(), At("report.txt")}, temp_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Visible(result.out), Visible("NEW.ZIP              1  12-30-26\r\n"));
}

TEST_F(ListingLinesTest, LinesOfAnLfListingEndInLf) {
  WriteFile(Board() + "/FILES.BBS", "LISTED.ZIP   100 03-12-90 Listed\nFILES.BBS      0\n");
  WriteFile(Board() + "/NEW.ZIP", "x");
  SetMtime(Board() + "/NEW.ZIP", LocalTime(2026, 12, 30, 12, 0, 0));
  ASSERT_EQ(RunWithLines().exit_code, 0);
  EXPECT_EQ(Visible(ReadFile(LinesPath())), Visible("NEW.ZIP              1  12-30-26\n"));
}

// The lines file is appended to, never the listing; a relative FILE is taken where velto was
// started. Refused: the listing, the report, a file of the checked directory.
TEST_F(ListingLinesTest, TheLinesFileIsAppendedAndRefusedWhereItWouldDoHarm) {
  WriteFile(Board() + "/NEW.ZIP", "x");
  WriteFile(LinesPath(), "kept\n");
  ASSERT_EQ(
      RunVelto({"--lines=new-lines.txt", "FILES.BBS", Board(), At("report.txt")}, temp_.path())
          .exit_code,
      0);
  EXPECT_TRUE(ReadFile(LinesPath()).starts_with("kept\nNEW.ZIP ")) << ReadFile(LinesPath());

  struct Refused {
    std::string lines;
    std::string why;
  } refused[] = {
      {Board() + "/FILES.BBS", "it is the listing"},
      {At("report.txt"), "it is the report"},
      {At("fresh-report.txt"), "it is the report"},
      {Board() + "/lines.txt", "it lies in the checked directory, whose next walk would meet it"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.lines);
    const std::string report = r.why == "it is the report" ? r.lines : At("report.txt");
    const std::string listing_before = ReadFile(Board() + "/FILES.BBS");
    const RunResult result =
        RunVelto({"--lines", r.lines, "FILES.BBS", Board(), report}, temp_.path());
    EXPECT_EQ(result.exit_code, 75);
    EXPECT_EQ(result.err, "velto: " + r.lines + ": refused as the lines file: " + r.why + "\n");
    EXPECT_EQ(ReadFile(Board() + "/FILES.BBS"), listing_before);
  }
  // Refused before anything is made: the next walk meets no empty lines file.
  EXPECT_FALSE(std::filesystem::exists(Board() + "/lines.txt"));
}

// A run without options is the run it always was; --lines changes nothing in the report.
TEST_F(ListingLinesTest, TheReportIsTheSameWithAndWithoutLines) {
  WriteFile(Board() + "/NEW.ZIP", "x");
  const RunResult plain = RunVelto({"FILES.BBS", Board(), At("plain.txt")}, temp_.path());
  const RunResult with = RunWithLines();
  ASSERT_EQ(plain.exit_code, 0);
  ASSERT_EQ(with.exit_code, 0);
  std::string a;
  std::string b;
  ASSERT_TRUE(MaskStamps(ReadFile(At("plain.txt")), 0, time(nullptr) + 5, a));
  ASSERT_TRUE(MaskStamps(ReadFile(At("report.txt")), 0, time(nullptr) + 5, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(plain.out, with.out);
  EXPECT_EQ(plain.err, "");
}

}  // namespace
}  // namespace velto::e2e

namespace velto::e2e {
namespace {

// libarchive is loaded when --lines first looks at a file: the program does not name it
// among the libraries the system loads at its start.
TEST(ArchiveLibrary, IsNotLoadedAtTheStart) {
  if (RunProgram({"/bin/sh", "-c", "command -v readelf"}, {}).exit_code != 0) {
    GTEST_SKIP() << "no readelf";
  }
  const RunResult result = RunProgram({"/bin/sh", "-c", "readelf -d \"$0\"", VeltoBinary()}, {});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("(NEEDED)"), std::string::npos);
  EXPECT_EQ(result.out.find("libarchive"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace velto::e2e
