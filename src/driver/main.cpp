// velto [--missing] [--duplicates] [--future] [--lines FILE] LISTING DIRECTORY REPORT
// velto [--missing] [--duplicates] [--future] [--lines DIR] [--jobs N] --areas BOARD REPORT
// velto --help | -h | --version

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/command_tail.h"
#include "driver/program_line.h"
#include "driver/run.h"
// The platform is chosen by the build: platform/posix/posix_platform.h or
// platform/windows/windows_platform.h.
#include VELTO_PLATFORM_HEADER

namespace {

// Writes a text that was asked for to standard output; a failed write (a full disk, a closed
// descriptor) is an error, not a success.
int PrintRequested(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  std::fputs(velto::ProgramLine("cannot write to standard output").c_str(), stderr);
  return 1;
}

// The command line taken, then the help, the version or the run.
int Main(int argc, char** argv) {
  const std::vector<std::string> given = velto::NativePlatform::Arguments(argc, argv);
  const std::vector<std::string_view> arguments(given.begin(), given.end());
  switch (velto::ClassifyCommandLine(arguments, velto::NativePlatform::kHostSystem)) {
    case velto::CommandLineRequest::Help:
      return PrintRequested(velto::UsageText(velto::NativePlatform::kHostSystem));
    case velto::CommandLineRequest::Version:
      return PrintRequested(velto::VersionText());
    case velto::CommandLineRequest::Run:
      break;
  }
  // A refused option leaves no argument: the run refuses its empty command line with 5, as
  // any other it cannot take.
  const velto::TakenOptions taken = velto::TakeOptions(arguments);
  const std::string tail = velto::CommandTailFromArguments(taken.arguments);
  if (taken.options.lines == "-") velto::NativePlatform::GiveStandardOutputToLines();
  velto::NativePlatform native;
  velto::Platform platform = native.platform();
  // Said before the run, so that on a terminal it stands above the failure report and its
  // key prompt.
  // In a board run the tail is the report alone, its one argument: the three arguments'
  // complaints are not its own.
  std::string complaint = taken.complaint;
  if (complaint.empty() && !taken.options.areas) complaint = velto::CommandLineComplaint(tail);
  if (!complaint.empty()) platform.console.WriteStandardError(complaint);
  return velto::RunVelto(platform, tail, taken.options);
}

}  // namespace

int main(int argc, char** argv) {
  // The run ends its own faults; this is for a fault before it starts (memory for the
  // arguments, a platform that cannot be set up): a line of its own and a failing status.
  try {
    return Main(argc, argv);
  } catch (const std::exception& failure) {
    std::fputs(velto::ProgramLine(std::string("internal error: ") + failure.what()).c_str(),
               stderr);
    return velto::kExitInternalError;
  }
}
