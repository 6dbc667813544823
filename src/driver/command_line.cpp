#include "driver/command_line.h"

#include <algorithm>

#include "driver/command_tail.h"

#ifndef VELTO_VERSION
#error "VELTO_VERSION (the project's version) comes from the build"
#endif

namespace velto {
namespace {

constexpr std::string_view kUsage =
    "Usage: velto LISTING DIRECTORY REPORT\n"
    "       velto --help | -h | --version\n"
    "\n"
    "Appends to REPORT one line for every ordinary file of DIRECTORY that the RBBS\n"
    "files-directory LISTING does not name, with the file's size, date and time.\n"
    "\n"
    "  LISTING    the files-directory listing: one line per file, the name in the\n"
    "             first 12 columns\n"
    "  DIRECTORY  the directory to check\n"
    "  REPORT     the report; each run appends one block\n"
    "\n"
    "The arguments are separated by single blanks and taken in capitals, as DOS takes\n"
    "them. A relative LISTING or REPORT is taken in DIRECTORY.\n"
    "\n"
    "Keys during a run: Ctrl+C stops it, Ctrl+S holds it until a key, Ctrl+P turns\n"
    "the printer echo on and off.\n"
    "\n"
    "Exit status: 0 after a normal run; the run-time error's number after a failure\n"
    "(the manual's DIAGNOSTICS); 130 after Ctrl+C; 128 plus the signal's number after\n"
    "a signal that ends the run; 255 after a fault of velto itself.\n"
    "\n"
    "Manual: man velto (in the source tree: man ./docs/velto.1)\n";

constexpr std::string_view kWindowsUsage =
    "Usage: velto LISTING DIRECTORY REPORT\n"
    "       velto --help | -h | --version\n"
    "\n"
    "Appends to REPORT one line for every ordinary file of DIRECTORY that the RBBS\n"
    "files-directory LISTING does not name, with the file's size, date and time.\n"
    "\n"
    "  LISTING    the files-directory listing: one line per file, the name in the\n"
    "             first 12 columns\n"
    "  DIRECTORY  the directory to check: D:\\BBS\\UPLOADS on drive D:, or UPLOADS\n"
    "             in the current directory of the current drive\n"
    "  REPORT     the report; each run appends one block. A DOS device name (CON,\n"
    "             PRN, NUL, ...) writes the block to that device\n"
    "\n"
    "The arguments are separated by single blanks and taken in capitals, as DOS\n"
    "takes them. A relative LISTING or REPORT is taken in DIRECTORY, so give both\n"
    "with their drive and directory:\n"
    "\n"
    "  velto D:\\BBS\\LISTS\\FILES.BBS D:\\BBS\\UPLOADS D:\\BBS\\REPORTS\\NEW.TXT\n"
    "\n"
    "Keys during a run: Ctrl+C or Ctrl+Break stops it, Ctrl+S holds it until a key,\n"
    "Ctrl+P turns the printer echo to PRN on and off.\n"
    "\n"
    "Exit status (ERRORLEVEL): 0 after a normal run; the run-time error's number\n"
    "after a failure (the manual's DIAGNOSTICS); 130 after Ctrl+C or Ctrl+Break;\n"
    "129 when the console window is closed, 143 at log-off or shut-down; 255 after\n"
    "a fault of velto itself.\n"
    "\n"
    "Manual: velto.html, beside velto.exe; README.txt tells how to run velto\n"
    "nightly with the Task Scheduler.\n";

// What a refused command line is pointed to.
constexpr std::string_view kSeeHelp = "; see velto --help\n";

}  // namespace

CommandLineRequest ClassifyCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.size() != 1) return CommandLineRequest::Run;
  if (arguments[0] == "--help" || arguments[0] == "-h") return CommandLineRequest::Help;
  if (arguments[0] == "--version") return CommandLineRequest::Version;
  return CommandLineRequest::Run;
}

std::string_view UsageText(HostSystem system) {
  return system == HostSystem::Windows ? kWindowsUsage : kUsage;
}

std::string VersionText() {
  return std::string("velto ") + VELTO_VERSION + "\n";
}

std::string CommandLineComplaint(std::string_view raw_tail) {
  switch (FindTailFault(raw_tail)) {
    case TailFault::None:
      return {};
    case TailFault::TooLong:
      return "velto: command line longer than " + std::to_string(kMaxCommandTail) + " characters" +
             std::string(kSeeHelp);
    case TailFault::TooFewBlanks:
      break;
  }
  // The arguments as the run takes them: leading blanks dropped, ended by a CR or NUL, one
  // per blank.
  const std::string tail = TakeCommandTail(raw_tail);
  const auto count = tail.empty() ? 0 : 1 + std::count(tail.begin(), tail.end(), ' ');
  return "velto: expected LISTING DIRECTORY REPORT, got " + std::to_string(count) +
         (count == 1 ? " argument" : " arguments") + std::string(kSeeHelp);
}

}  // namespace velto
