// The command lines a new user tries first: --help, -h and --version alone answer on standard
// output and exit 0; every other command line is a run's, so a refused one gives the DOS
// failure report on standard output, exit 5, and one line on standard error saying why.

#include "e2e_support.h"

namespace velto::e2e {
namespace {

// The failure report of a refused command line: 5 in line 1 at the split's address.
constexpr std::string_view kIllegalFunctionCall =
    "\r\nIllegal function call in line 1 of module VELTO    at address 1F40:0036\r\n";

// The usage text: checked by its first line and its pointer to the manual, not restated.
constexpr std::string_view kUsageFirstLine =
    "Usage: velto [--missing] [--duplicates] [--future] [--lines FILE]\n";

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  std::string out;  // exactly; kUsageFirstLine stands for the whole usage text
  std::string err;  // exactly
};

const CommandLineCase kCommandLineCases[] = {
    {"Help", {"--help"}, 0, std::string(kUsageFirstLine), ""},
    {"ShortHelp", {"-h"}, 0, std::string(kUsageFirstLine), ""},
    {"Version", {"--version"}, 0, "velto " VELTO_VERSION "\n", ""},
    {"NoArgument",
     {},
     5,
     std::string(kIllegalFunctionCall),
     "velto: expected LISTING DIRECTORY REPORT, got 0 arguments; see velto --help\n"},
    {"OneArgument",
     {"files.bbs"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: expected LISTING DIRECTORY REPORT, got 1 argument; see velto --help\n"},
    {"TwoArguments",
     {"files.bbs", "board"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: expected LISTING DIRECTORY REPORT, got 2 arguments; see velto --help\n"},
    // Only alone is --help a request: in front of others it is refused as an option.
    {"HelpAmongOthers",
     {"--help", "board"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: --help is taken alone; see velto --help\n"},
    // Options come before the three arguments; an unknown one is a refused command line.
    {"UnknownOption",
     {"--missin", "files.bbs", "board", "new.txt"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: unknown option --missin; see velto --help\n"},
    {"ShortUnknownOption",
     {"-x", "files.bbs", "board", "new.txt"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: unknown option -x; see velto --help\n"},
    {"LinesWithoutFile",
     {"--lines"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: option --lines needs a FILE; see velto --help\n"},
    {"LinesWithEmptyFile",
     {"--lines=", "files.bbs", "board", "new.txt"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: option --lines needs a FILE; see velto --help\n"},
    // The options do not count towards the 126 characters; the three arguments still do.
    {"OptionsBesideALongTail",
     {"--missing", "--lines=" + std::string(100, 'L'), "files.bbs", "board", std::string(110, 'R')},
     5,
     std::string(kIllegalFunctionCall),
     "velto: command line longer than 126 characters; see velto --help\n"},
    // "--" ends the options: what follows is the three arguments, too few here.
    {"DoubleDashEndsOptions",
     {"--", "--missing", "board"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: expected LISTING DIRECTORY REPORT, got 2 arguments; see velto --help\n"},
    // The arguments are counted as the run takes them: an empty first argument is a leading
    // blank, dropped.
    {"EmptyFirstArgument",
     {"", "files.bbs", "board"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: expected LISTING DIRECTORY REPORT, got 2 arguments; see velto --help\n"},
    // An option typed after the three arguments would name the report "new.txt --missing".
    {"OptionAfterTheArguments",
     {"files.bbs", "board", "new.txt", "--missing"},
     5,
     std::string(kIllegalFunctionCall),
     "velto: the report's name holds \" -\": options go before the three arguments; see velto "
     "--help\n"},
    {"LongTail",
     {"files.bbs", "board", std::string(110, 'R')},
     5,
     std::string(kIllegalFunctionCall),
     "velto: command line longer than 126 characters; see velto --help\n"},
};

// Names the case in test output.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  TempDir temp_;
};

TEST_P(CommandLineTest, AnswersOnTheRightStreamWithTheRightStatus) {
  const CommandLineCase& c = GetParam();
  MakeDirs(temp_ / "board");
  const auto before = SnapshotTree(temp_.path());

  const RunResult result = RunVelto(c.args, temp_.path());

  EXPECT_EQ(result.exit_code, c.exit_code);
  if (c.out == kUsageFirstLine) {
    EXPECT_TRUE(result.out.starts_with(kUsageFirstLine)) << Visible(result.out);
    EXPECT_NE(result.out.find("man velto"), std::string::npos) << "no pointer to the manual";
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << "a Unix text has no CR";
    EXPECT_TRUE(result.out.ends_with("\n"));
  } else {
    EXPECT_EQ(Visible(result.out), Visible(c.out));
  }
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(SnapshotTree(temp_.path()), before) << "the command line changed the tree";
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RequestTest : public E2eTest {};

TEST_F(RequestTest, ShortAndLongHelpPrintTheSameText) {
  const RunResult longer = RunVelto({"--help"}, temp_.path());
  const RunResult shorter = RunVelto({"-h"}, temp_.path());
  EXPECT_EQ(shorter.out, longer.out);
}

TEST_F(RequestTest, AnswerThatCannotBeWrittenIsAFailure) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    const RunResult result =
        RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", VeltoBinary(), request}, {});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "velto: cannot write to standard output\n");
  }
}

}  // namespace
}  // namespace velto::e2e
