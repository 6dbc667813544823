#pragma once
// What the Unix conventions add in front of the DOS command line: --help and --version when
// given alone, the options before the three arguments, and one line for standard error that
// says why a command line is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_options.h"
#include "platform/host_system.h"

namespace velto {

// What the arguments ask for.
enum class CommandLineRequest : std::uint8_t { Run, Help, Version };

// --help or -h alone asks for the usage text, --version alone for the version; on Windows "/?"
// alone asks for the usage text too, as every Windows program takes it (on POSIX it is a path).
// Anything else, these words among other arguments included, is a run's command line as DOS
// takes it.
CommandLineRequest ClassifyCommandLine(const std::vector<std::string_view>& arguments,
                                       HostSystem system);

// The options taken from the front of the arguments, and the arguments left for the DOS
// command line.
struct TakenOptions {
  RunOptions options;
  std::vector<std::string_view> arguments;  // the three arguments (or what stands for them);
                                            // with --areas the report alone
  std::string complaint;  // for a refused option, the line for standard error; else empty
};

// Takes --missing, --lines FILE, --areas BOARD and --jobs N (each value also as
// --name=VALUE) from the front, up to the first argument that does not begin with "-" (a lone
// "-" included) or past "--". Any other argument beginning with "-" there is refused, as is an
// option without its value, --jobs other than 1 to 16 or without --areas, and with --areas
// anything but the one argument REPORT left (handed on as the tail's one argument) or --lines
// "-". --help, -h and --version are refused too: they are requests only when given alone. A
// refusal leaves no option and no argument.
TakenOptions TakeOptions(const std::vector<std::string_view>& arguments);

// The usage text --help prints: synopsis, options, arguments, keys, exit status and the
// manual, in the words of the system the build runs on (paths with drive letters and
// velto.html on Windows).
std::string_view UsageText(HostSystem system);

// "velto " and the project's version, with a line end; a second line when the build reads no
// archives.
std::string VersionText();

// For a command tail the run refuses (RunError::IllegalFunctionCall): one line for standard
// error saying why, with a pointer to --help. Empty for a tail the run takes.
std::string CommandLineComplaint(std::string_view raw_tail);

}  // namespace velto
