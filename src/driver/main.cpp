// velto LISTING DIRECTORY REPORT
// velto --help | -h | --version

#include <cstdio>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/command_tail.h"
#include "driver/run.h"
#include "platform/posix_platform.h"

namespace {

// Writes a text that was asked for to standard output; a failed write (a full disk, a closed
// descriptor) is an error, not a success.
int PrintRequested(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  std::fputs("velto: cannot write to standard output\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  switch (velto::ClassifyCommandLine(arguments)) {
    case velto::CommandLineRequest::Help:
      return PrintRequested(velto::UsageText());
    case velto::CommandLineRequest::Version:
      return PrintRequested(velto::VersionText());
    case velto::CommandLineRequest::Run:
      break;
  }
  const std::string tail = velto::CommandTailFromArguments(arguments);
  // Said before the run, so that on a terminal it stands above the failure report and its
  // key prompt.
  const std::string complaint = velto::CommandLineComplaint(tail);
  if (!complaint.empty()) std::fputs(complaint.c_str(), stderr);
  velto::PosixPlatform posix;
  velto::Platform platform = posix.platform();
  return velto::RunVelto(platform, tail);
}
