/*
 * Reads velto's command line: tells a lone request for help or version from a run, splits the
 * leading options from the arguments, and words the complaint when either part is wrong.
 * ClassifyCommandLine has to be asked before TakeOptions, which refuses --help, -h and --version
 * wherever it meets them as options. CommandLineComplaint looks at the raw tail of the
 * three-argument form, while the argument count of a board run is checked with the options.
 * Nothing is printed here: texts and complaints are handed back, and the complaints about options
 * and arguments end by pointing to --help.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <optional>

#include "driver/command_tail.h"
#include "driver/program_line.h"

#if !defined(VELTO_VERSION) || !defined(VELTO_READS_ARCHIVES)
#error "VELTO_VERSION (the project's version) and VELTO_READS_ARCHIVES come from the build"
#endif

namespace velto {
namespace {

// The usage text: what both systems say alike, around each system's own words.
constexpr std::string_view kUsageHead =
    "Usage: velto [--missing] [--duplicates] [--future] [--lines FILE]\n"
    "             LISTING DIRECTORY REPORT\n"
    "       velto [--missing] [--duplicates] [--future] [--lines DIR] [--jobs N]\n"
    "             --areas BOARD REPORT\n"
    "       velto --help | -h | --version\n"
    "\n"
    "Appends to REPORT one line for every ordinary file of DIRECTORY that the RBBS\n"
    "files-directory LISTING does not name, with the file's size, date and time.\n"
    "\n"
    "  LISTING    the files-directory listing: one line per file, the name in the\n"
    "             first 12 columns\n";
// Ends in the middle of the --lines entry, whose remaining lines differ by system and come from
// UsageWords::lines. An option added after it would split that entry.
constexpr std::string_view kUsageOptions =
    "  BOARD      the board file: one file area per line, its tag, its listing and\n"
    "             its directories\n"
    "\n"
    "Options, before the arguments (\"--\" ends them):\n"
    "  --missing       add a section naming the listed files that are gone, or\n"
    "                  whose size differs from the listed one\n"
    "  --duplicates    add a section naming the files that hold the same bytes as\n"
    "                  another file of DIRECTORY, listed or not (in a board run,\n"
    "                  of every area, in the board block)\n"
    "  --future        add a section naming the files dated later than the run's\n"
    "                  start: a wrong clock, or an upload that sorts itself first\n"
    "  --lines FILE    append to FILE (\"-\": standard output) a listing line for\n";
// The limit of 16 is written out here, while JobsOf compares with kMaxJobs and the refusal prints
// it; a change of the constant has to be made in this text by hand.
constexpr std::string_view kBoardOptions =
    "  --areas BOARD   check every area of BOARD, each as its own run, then append\n"
    "                  a board block naming the areas that could not be checked;\n"
    "                  REPORT is the one argument left; also --areas=BOARD\n"
    "  --jobs N        check at most N areas at once, 1 to 16 (default: the number\n"
    "                  of processors, at most 16); only with --areas; also --jobs=N\n";

// Each system's own words, in the order they stand between and after the shared parts.
struct UsageWords {
  std::string_view arguments;  // DIRECTORY and REPORT
  std::string_view lines;      // the rest of --lines
  std::string_view rest;       // a board run's lines, the arguments' form, keys, exit status
};

// The three members are filled by position, and adjacent literals join into one, so the commas
// that end "block\n" and "--lines=FILE\n" are what separates them. A lost comma would still
// compile, with the later members shifted and the last one empty.
constexpr UsageWords kPosixWords{
    "  DIRECTORY  the directory to check\n"
    "  REPORT     the report; each run appends one block\n",
    "                  every file the report names, with the description of its\n"
    "                  FILE_ID.DIZ or DESC.SDI when it is an archive; also\n"
    "                  --lines=FILE\n",
    "\n"
    "In a board run --lines DIR appends each area's lines to DIR/TAG.LIN, TAG the\n"
    "area's tag.\n"
    "\n"
    "The three arguments are separated by single blanks and taken in capitals, as\n"
    "DOS takes them. A relative LISTING or REPORT is taken in DIRECTORY. In a board\n"
    "run a relative path in BOARD is taken in BOARD's folder, a relative REPORT in\n"
    "the directory velto was started in.\n"
    "\n"
    "Keys during a run: Ctrl+C stops it, Ctrl+S holds it until a key, Ctrl+P turns\n"
    "the printer echo on and off.\n"
    "\n"
    "Exit status: 0 after a normal run; the run-time error's number after a failure\n"
    "(the manual's DIAGNOSTICS); 130 after Ctrl+C; 128 plus the signal's number after\n"
    "a signal that ends the run; 255 after a fault of velto itself. A board run\n"
    "that could not check an area ends with the error's number of the first such\n"
    "area in the board file.\n"
    "\n"
    "Manual: man velto (in the source tree: man ./docs/velto.1)\n"};

// The last lines promise "/?", which ClassifyCommandLine takes as help for this system only; the
// two have to change together.
constexpr UsageWords kWindowsWords{
    "  DIRECTORY  the directory to check: D:\\BBS\\UPLOADS on drive D:, or UPLOADS\n"
    "             in the current directory of the current drive\n"
    "  REPORT     the report; each run appends one block. A DOS device name (CON,\n"
    "             PRN, NUL, ...) writes the block to that device\n",
    "                  every file the report names; also --lines=FILE\n",
    "\n"
    "In a board run --lines DIR appends each area's lines to DIR\\TAG.LIN, TAG the\n"
    "area's tag.\n"
    "\n"
    "The arguments are separated by single blanks and taken in capitals, as DOS\n"
    "takes them. A relative LISTING or REPORT is taken in DIRECTORY, so give both\n"
    "with their drive and directory:\n"
    "\n"
    "  velto D:\\BBS\\LISTS\\FILES.BBS D:\\BBS\\UPLOADS D:\\BBS\\REPORTS\\NEW.TXT\n"
    "\n"
    "In a board run a relative path in BOARD is taken in BOARD's folder, a relative\n"
    "REPORT in the directory velto was started in:\n"
    "\n"
    "  velto --areas D:\\BBS\\BOARD.TXT D:\\BBS\\REPORTS\\NEW.TXT\n"
    "\n"
    "Keys during a run: Ctrl+C or Ctrl+Break stops it, Ctrl+S holds it until a key,\n"
    "Ctrl+P turns the printer echo to PRN on and off.\n"
    "\n"
    "Exit status (ERRORLEVEL): 0 after a normal run; the run-time error's number\n"
    "after a failure (the manual's DIAGNOSTICS); 130 after Ctrl+C or Ctrl+Break;\n"
    "129 when the console window is closed, 143 at log-off or shut-down; 255 after\n"
    "a fault of velto itself. A board run that could not check an area ends with\n"
    "the error's number of the first such area in the board file.\n"
    "\n"
    "velto /? prints this text too.\n"
    "\n"
    "Manual: velto.html, beside velto.exe; README.txt tells how to run velto\n"
    "nightly with the Task Scheduler.\n"};

// The pieces are joined with nothing between them, so each brings its own line ends and blank
// lines. The order matters: words.lines must follow kUsageOptions directly, to finish its --lines
// entry.
std::string ComposeUsage(const UsageWords& words) {
  std::string text(kUsageHead);
  text += words.arguments;
  text += kUsageOptions;
  text += words.lines;
  text += kBoardOptions;
  text += words.rest;
  return text;
}

// What a refused command line is pointed to.
constexpr std::string_view kSeeHelp = "; see velto --help";

// These names are matched as prefixes too, for the "=VALUE" form, so they are kept without the
// "=".
constexpr std::string_view kLinesOption = "--lines";
constexpr std::string_view kAreasOption = "--areas";
constexpr std::string_view kJobsOption = "--jobs";

// The value of an option given as "--name VALUE" or "--name=VALUE" at `next` (moved past it),
// or nullopt when the argument is not that option. An option at the end gets an empty value.
std::optional<std::string> TakeValue(const std::vector<std::string_view>& arguments,
                                     std::size_t& next, std::string_view option) {
  // The caller has already moved `next` past the option, so it is at least 1 here and the option
  // itself is one place back.
  const std::string_view argument = arguments[next - 1];
  if (argument == option) {
    // The argument after the option is taken whatever it looks like, which is how "--lines -" gets
    // its "-". At the end of the line `next` stays put, and the caller refuses the empty value.
    return next == arguments.size() ? std::string() : std::string(arguments[next++]);
  }
  // The "=" is required so that "--linesX" stays an unknown option; the size test before it keeps
  // the index inside the text.
  if (argument.starts_with(option) && argument.size() > option.size() &&
      argument[option.size()] == '=') {
    // "--jobs=4" gives "4", and "--jobs=" an empty text, refused like a missing value. Only the
    // first "=" separates, so a value may hold others.
    return std::string(argument.substr(option.size() + 1));
  }
  // `next` is untouched here, so the caller can try the same argument against the next option.
  return std::nullopt;
}

// The number of areas --jobs allows at once, or 0 for any other text than 1 to 16 in decimal.
unsigned JobsOf(std::string_view text) {
  // Three digits are at most 999, so the sum below cannot overflow. Leading zeros pass within that
  // length: "016" is 16.
  if (text.empty() || text.size() > 3) return 0;
  unsigned jobs = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  // A plain "0" gives 0 as well, so the caller needs just one test for every bad text.
  return jobs <= kMaxJobs ? jobs : 0;
}

// Why the options taken do not go together, or the arguments left do not fit them; empty when
// they do.
std::string CombinationFault(const RunOptions& options, std::size_t arguments_left) {
  // Without --areas the number of arguments is not judged here; "-" for --lines is then allowed
  // and means standard output.
  if (!options.areas) {
    // 0 stands for --jobs not given, which is unambiguous because TakeOptions refuses a value that
    // comes to 0.
    if (options.jobs != 0) return "option --jobs needs --areas";
    return {};
  }
  if (options.lines == "-") return "in a board run --lines names a directory, not \"-\"";
  // BOARD was taken as the option's value, so REPORT alone may be left.
  if (arguments_left != 1) {
    return "expected REPORT after --areas BOARD, got " + std::to_string(arguments_left) +
           " arguments";
  }
  return {};
}

}  // namespace

// Options are read from the left until the first argument that is not one; the rest is handed on
// untouched. A value option given twice keeps its last value.
TakenOptions TakeOptions(const std::vector<std::string_view>& arguments) {
  TakenOptions taken;
  std::size_t next = 0;
  // Options taken before the fault are dropped too, so a refused line carries its complaint and
  // nothing a run could start from.
  const auto refuse = [&](std::string_view why) {
    taken.complaint = ProgramLine(std::string(why) + std::string(kSeeHelp));
    taken.options = {};
    taken.arguments.clear();
    return taken;
  };
  while (next < arguments.size()) {
    const std::string_view argument = arguments[next];
    // An empty argument and a lone "-" are no options: they end the options and stay among the
    // arguments.
    if (argument.size() < 2 || argument[0] != '-') break;
    // Moved on before the argument is examined: TakeValue counts on it, and "--" is thereby left
    // out of the arguments.
    ++next;
    if (argument == "--") break;
    if (argument == "--missing") {
      taken.options.missing = true;
    } else if (argument == "--duplicates") {
      taken.options.duplicates = true;
    } else if (argument == "--future") {
      taken.options.future = true;
    } else if (auto lines = TakeValue(arguments, next, kLinesOption)) {
      if (lines->empty()) return refuse("option --lines needs a FILE");
      taken.options.lines = std::move(*lines);
    } else if (auto areas = TakeValue(arguments, next, kAreasOption)) {
      if (areas->empty()) return refuse("option --areas needs a BOARD");
      taken.options.areas = std::move(*areas);
    } else if (auto jobs = TakeValue(arguments, next, kJobsOption)) {
      if (jobs->empty()) return refuse("option --jobs needs N");
      taken.options.jobs = JobsOf(*jobs);
      // The complaint quotes the text as it was given, since the number is already lost: "17" and
      // "x" both come back as 0.
      if (taken.options.jobs == 0) {
        return refuse("option --jobs takes 1 to " + std::to_string(kMaxJobs) + ", not " + *jobs);
      }
    } else if (argument == "--help" || argument == "-h" || argument == "--version") {
      // Alone on the line these are answered by ClassifyCommandLine; beside other arguments they
      // get this complaint instead of being called unknown.
      return refuse(std::string(argument) + " is taken alone");
    } else {
      return refuse("unknown option " + std::string(argument));
    }
  }
  // For "--areas BOARD REPORT" `next` is 2 of 3, so one argument is left, as a board run needs.
  const std::string fault = CombinationFault(taken.options, arguments.size() - next);
  if (!fault.empty()) return refuse(fault);
  taken.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  return taken;
}

CommandLineRequest ClassifyCommandLine(const std::vector<std::string_view>& arguments,
                                       HostSystem system) {
  // Any other number of arguments goes on as a run, even with --help among them; TakeOptions then
  // refuses it where it stands as an option.
  if (arguments.size() != 1) return CommandLineRequest::Run;
  if (arguments[0] == "--help" || arguments[0] == "-h") return CommandLineRequest::Help;
  // Elsewhere "/?" is an ordinary argument and is treated as part of a run.
  if (system == HostSystem::Windows && arguments[0] == "/?") return CommandLineRequest::Help;
  if (arguments[0] == "--version") return CommandLineRequest::Version;
  return CommandLineRequest::Run;
}

std::string_view UsageText(HostSystem system) {
  // Both texts are composed once, at the first call, and kept until the program ends, so the view
  // handed back stays valid for the caller.
  static const std::string posix = ComposeUsage(kPosixWords);
  static const std::string windows = ComposeUsage(kWindowsWords);
  return system == HostSystem::Windows ? windows : posix;
}

// The archive line is chosen by a plain `if`, not by the preprocessor, so VELTO_READS_ARCHIVES
// must be defined with a value in every build, 0 or 1 for instance.
std::string VersionText() {
  std::string text = std::string("velto ") + VELTO_VERSION + "\n";
  // Chosen by the build: -DVELTO_ARCHIVES=OFF, or a system without libarchive.
  if (!VELTO_READS_ARCHIVES)
    text += "built without archive reading: --lines writes no descriptions\n";
  return text;
}

// Empty when the tail has no fault. Only a wrong number of arguments leaves the switch; the other
// faults return their own complaint inside it.
std::string CommandLineComplaint(std::string_view raw_tail) {
  switch (FindTailFault(raw_tail)) {
    case TailFault::None:
      return {};
    case TailFault::TooLong:
      return ProgramLine("command line longer than " + std::to_string(kMaxCommandTail) +
                         " characters" + std::string(kSeeHelp));
    case TailFault::OptionAfterArguments:
      return ProgramLine("the report's name holds \" -\": options go before the three arguments" +
                         std::string(kSeeHelp));
    case TailFault::TooFewBlanks:
      break;
  }
  // The arguments as the run takes them: leading blanks dropped, ended by a CR or NUL, one
  // per blank.
  const std::string tail = TakeCommandTail(raw_tail);
  // One more than the blanks: "A B" is two arguments, and "A  B" three, the middle one empty,
  // because every single blank separates. An empty tail has to be told apart, or it would count as
  // one.
  const auto count = tail.empty() ? 0 : 1 + std::count(tail.begin(), tail.end(), ' ');
  return ProgramLine("expected LISTING DIRECTORY REPORT, got " + std::to_string(count) +
                     (count == 1 ? " argument" : " arguments") + std::string(kSeeHelp));
}

}  // namespace velto
