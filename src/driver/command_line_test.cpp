#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "driver/command_tail.h"

namespace velto {
namespace {

TEST(ClassifyCommandLine, OnlyTheRequestAloneIsARequest) {
  using Args = std::vector<std::string_view>;
  for (const HostSystem system : {HostSystem::Posix, HostSystem::Windows}) {
    EXPECT_EQ(ClassifyCommandLine(Args{"--help"}, system), CommandLineRequest::Help);
    EXPECT_EQ(ClassifyCommandLine(Args{"-h"}, system), CommandLineRequest::Help);
    EXPECT_EQ(ClassifyCommandLine(Args{"--version"}, system), CommandLineRequest::Version);
    for (const Args& run : {Args{}, Args{"--HELP"}, Args{"-help"}, Args{"--version", "b", "c"},
                            Args{"a", "--help", "c"}, Args{"-h", "-h"}, Args{"/?", "b", "c"},
                            Args{"/h"}, Args{"-?"}}) {
      EXPECT_EQ(ClassifyCommandLine(run, system), CommandLineRequest::Run);
    }
  }
}

// Windows programs print their usage for "/?"; on POSIX it is a path like any other.
TEST(ClassifyCommandLine, SlashQuestionMarkAloneIsTheHelpOnWindowsOnly) {
  using Args = std::vector<std::string_view>;
  EXPECT_EQ(ClassifyCommandLine(Args{"/?"}, HostSystem::Windows), CommandLineRequest::Help);
  EXPECT_EQ(ClassifyCommandLine(Args{"/?"}, HostSystem::Posix), CommandLineRequest::Run);
  // Each usage text names only its own system's ways.
  EXPECT_NE(UsageText(HostSystem::Windows).find("velto /?"), std::string_view::npos);
  EXPECT_EQ(UsageText(HostSystem::Posix).find("/?"), std::string_view::npos);
}

TEST(UsageText, NamesEveryExitStatusARunEndsWith) {
  const std::string_view usage = UsageText(HostSystem::Posix);
  for (const std::string_view status :
       {"0 after a normal run", "run-time error's number", "130", "128 plus", "255"}) {
    EXPECT_NE(usage.find(status), std::string_view::npos) << status;
  }
}

// Both forms of the command line name every option they take.
TEST(UsageText, NamesTheSectionsOptionsOnBothForms) {
  for (const HostSystem host : {HostSystem::Posix, HostSystem::Windows}) {
    const std::string_view usage = UsageText(host);
    EXPECT_NE(usage.find("velto [--missing] [--duplicates] [--future] [--lines FILE]\n"),
              std::string_view::npos);
    EXPECT_NE(usage.find("velto [--missing] [--duplicates] [--future] [--lines DIR] [--jobs N]\n"),
              std::string_view::npos);
  }
}

// The Windows text speaks of drive letters, the console's ends and the manual beside the
// program, not of signals and man.
TEST(UsageText, OnWindowsInTheWordsOfWindows) {
  const std::string_view usage = UsageText(HostSystem::Windows);
  EXPECT_TRUE(
      usage.starts_with("Usage: velto [--missing] [--duplicates] [--future] [--lines FILE]\n"));
  for (const std::string_view part :
       {"0 after a normal run", "run-time error's number", "130", "129", "143", "255",
        "D:\\BBS\\UPLOADS", "Ctrl+Break", "velto.html", "Task Scheduler", "PRN"}) {
    EXPECT_NE(usage.find(part), std::string_view::npos) << part;
  }
  for (const std::string_view posix : {"man ", "signal", "/srv", "docs/"}) {
    EXPECT_EQ(usage.find(posix), std::string_view::npos) << posix;
  }
  // A line of 80 characters would leave an empty row behind it in an 80-column console.
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
  }
}

struct ComplaintCase {
  const char* name;
  std::string raw_tail;
  std::string complaint;  // without "velto: " and "; see velto --help\n"
};

const ComplaintCase kComplaintCases[] = {
    {"three arguments", " a b c", ""},
    {"a fourth joins the report", " a b c d", ""},
    {"no argument", "", "expected LISTING DIRECTORY REPORT, got 0 arguments"},
    {"only blanks", "   ", "expected LISTING DIRECTORY REPORT, got 0 arguments"},
    {"one argument", " a", "expected LISTING DIRECTORY REPORT, got 1 argument"},
    {"two arguments", " a b", "expected LISTING DIRECTORY REPORT, got 2 arguments"},
    // Counted as the run takes them: leading blanks dropped, a CR ends the tail.
    {"empty first argument", "  a b", "expected LISTING DIRECTORY REPORT, got 2 arguments"},
    {"CR in the second argument", " a b\rc d",
     "expected LISTING DIRECTORY REPORT, got 2 arguments"},
    {"126 characters", " a b " + std::string(121, 'c'), ""},
    {"127 characters", " a b " + std::string(122, 'c'), "command line longer than 126 characters"},
    {"long and one argument", " " + std::string(200, 'a'),
     "command line longer than 126 characters"},
    // An option typed after the three arguments would name the report.
    {"option after the arguments", " a b r.txt --missing",
     "the report's name holds \" -\": options go before the three arguments"},
    {"option after a report path", " a b c:\\rep\\r.txt -x",
     "the report's name holds \" -\": options go before the three arguments"},
    {"a blank and a dash in a folder of the report", " a b /rep -old/r.txt", ""},
    {"a dash without a blank", " a b r-2.txt", ""},
};

TEST(CommandLineComplaint, SaysWhyTheSplitRefusesTheTail) {
  for (const ComplaintCase& c : kComplaintCases) {
    SCOPED_TRACE(c.name);
    const std::string complaint = CommandLineComplaint(c.raw_tail);
    EXPECT_EQ(complaint.empty(), FindTailFault(c.raw_tail) == TailFault::None);
    if (c.complaint.empty()) {
      EXPECT_EQ(complaint, "");
    } else {
      EXPECT_EQ(complaint, "velto: " + c.complaint + "; see velto --help\n");
    }
  }
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

struct OptionCase {
  const char* name;
  std::vector<std::string_view> arguments;
  bool missing;
  std::optional<std::string> lines;
  std::vector<std::string_view> rest;
  std::string complaint;  // without "velto: " and "; see velto --help\n"
  std::optional<std::string> areas = std::nullopt;
  unsigned jobs = 0;
};

const OptionCase kOptionCases[] = {
    {"none", {"L", "D", "R"}, false, std::nullopt, {"L", "D", "R"}, ""},
    {"missing", {"--missing", "L", "D", "R"}, true, std::nullopt, {"L", "D", "R"}, ""},
    {"lines FILE", {"--lines", "new.txt", "L", "D", "R"}, false, "new.txt", {"L", "D", "R"}, ""},
    {"lines=FILE", {"--lines=new.txt", "--missing", "L", "D"}, true, "new.txt", {"L", "D"}, ""},
    {"lines -", {"--lines", "-", "L", "D", "R"}, false, "-", {"L", "D", "R"}, ""},
    {"the last --lines holds", {"--lines=a", "--lines=b", "L"}, false, "b", {"L"}, ""},
    {"-- ends them",
     {"--", "--missing", "D", "R"},
     false,
     std::nullopt,
     {"--missing", "D", "R"},
     ""},
    {"a lone - is an argument", {"-", "D", "R"}, false, std::nullopt, {"-", "D", "R"}, ""},
    {"options only in front",
     {"L", "--missing", "R"},
     false,
     std::nullopt,
     {"L", "--missing", "R"},
     ""},
    {"unknown", {"--lnes", "x", "L", "D", "R"}, false, std::nullopt, {}, "unknown option --lnes"},
    {"short unknown", {"-m", "L", "D", "R"}, false, std::nullopt, {}, "unknown option -m"},
    {"lines at the end",
     {"--missing", "--lines"},
     true,
     std::nullopt,
     {},
     "option --lines needs a FILE"},
    {"lines= empty",
     {"--lines=", "L", "D", "R"},
     false,
     std::nullopt,
     {},
     "option --lines needs a FILE"},
    {"version among others",
     {"--version", "L"},
     false,
     std::nullopt,
     {},
     "--version is taken alone"},
    // A board run: the one argument left is the report.
    {"areas BOARD", {"--areas", "B.TXT", "R"}, false, std::nullopt, {"R"}, "", "B.TXT"},
    {"areas=BOARD", {"--areas=B.TXT", "R"}, false, std::nullopt, {"R"}, "", "B.TXT"},
    {"every option of a board run",
     {"--missing", "--lines", "new", "--jobs", "4", "--areas=B", "R"},
     true,
     "new",
     {"R"},
     "",
     "B",
     4},
    {"jobs=16, the most",
     {"--jobs=16", "--areas", "B", "R"},
     false,
     std::nullopt,
     {"R"},
     "",
     "B",
     16},
    {"jobs 1, the least",
     {"--areas", "B", "--jobs", "1", "R"},
     false,
     std::nullopt,
     {"R"},
     "",
     "B",
     1},
    {"jobs 016", {"--areas", "B", "--jobs", "016", "R"}, false, std::nullopt, {"R"}, "", "B", 16},
    {"-- ends a board run's options",
     {"--areas", "B", "--", "-r"},
     false,
     std::nullopt,
     {"-r"},
     "",
     "B"},
    {"jobs 0",
     {"--jobs", "0", "--areas", "B", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not 0"},
    {"jobs 17",
     {"--jobs=17", "--areas", "B", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not 17"},
    {"jobs -1",
     {"--areas", "B", "--jobs", "-1", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not -1"},
    {"jobs +4",
     {"--areas", "B", "--jobs", "+4", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not +4"},
    {"jobs 4x",
     {"--areas", "B", "--jobs=4x", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not 4x"},
    {"jobs 0016",
     {"--areas", "B", "--jobs=0016", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not 0016"},
    {"jobs 4294967300",
     {"--areas", "B", "--jobs=4294967300", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs takes 1 to 16, not 4294967300"},
    {"jobs at the end",
     {"--areas", "B", "--jobs"},
     false,
     std::nullopt,
     {},
     "option --jobs needs N"},
    {"jobs= empty",
     {"--areas", "B", "--jobs=", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs needs N"},
    {"jobs without areas",
     {"--jobs", "4", "L", "D", "R"},
     false,
     std::nullopt,
     {},
     "option --jobs needs --areas"},
    {"areas at the end",
     {"--missing", "--areas"},
     false,
     std::nullopt,
     {},
     "option --areas needs a BOARD"},
    {"areas= empty", {"--areas=", "R"}, false, std::nullopt, {}, "option --areas needs a BOARD"},
    {"a board run without its report",
     {"--areas", "B"},
     false,
     std::nullopt,
     {},
     "expected REPORT after --areas BOARD, got 0 arguments"},
    {"a board run with the three arguments",
     {"--areas", "B", "L", "D", "R"},
     false,
     std::nullopt,
     {},
     "expected REPORT after --areas BOARD, got 3 arguments"},
    {"a board run's lines to standard output",
     {"--lines", "-", "--areas", "B", "R"},
     false,
     std::nullopt,
     {},
     "in a board run --lines names a directory, not \"-\""},
};

TEST(TakeOptions, TakesTheFrontAndLeavesTheThreeArguments) {
  for (const OptionCase& c : kOptionCases) {
    SCOPED_TRACE(c.name);
    const TakenOptions taken = TakeOptions(c.arguments);
    if (c.complaint.empty()) {
      EXPECT_EQ(taken.complaint, "");
      EXPECT_EQ(taken.options.missing, c.missing);
      EXPECT_EQ(taken.options.lines, c.lines);
      EXPECT_EQ(taken.arguments, c.rest);
      EXPECT_EQ(taken.options.areas, c.areas);
      EXPECT_EQ(taken.options.jobs, c.jobs);
    } else {
      EXPECT_EQ(taken.complaint, "velto: " + c.complaint + "; see velto --help\n");
      EXPECT_TRUE(taken.arguments.empty());
      // A refused command line is no board run either.
      EXPECT_FALSE(taken.options.areas);
      EXPECT_EQ(taken.options.jobs, 0u);
    }
  }
}

// The board run's report reaches the run as the tail's one argument, as typed.
TEST(TakeOptions, HandsABoardRunsReportOnAsTheTailsOneArgument) {
  const TakenOptions taken = TakeOptions({"--areas", "/srv/bbs/BOARD.TXT", "new report.txt"});
  const std::string tail = CommandTailFromArguments(taken.arguments);
  EXPECT_EQ(tail, " new report.txt");
  EXPECT_EQ(TypedCommandTail(tail), "new report.txt");
}

TEST(UsageText, ListsTheOptions) {
  for (const HostSystem system : {HostSystem::Posix, HostSystem::Windows}) {
    for (const std::string_view option :
         {"--missing", "--lines FILE", "--lines=FILE", "\"--\"", "--areas BOARD", "--areas=BOARD",
          "--jobs N", "--jobs=N", "1 to 16", "--lines DIR", "TAG.LIN", "BOARD's folder",
          "of the first such", "--jobs N]\n             --areas BOARD REPORT\n"}) {
      EXPECT_NE(UsageText(system).find(option), std::string_view::npos) << option;
    }
  }
}

}  // namespace
}  // namespace velto
