// velto LISTING DIRECTORY REPORT

#include <string_view>
#include <vector>

#include "driver/command_tail.h"
#include "driver/run.h"
#include "platform/broken_pipe_posix.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  const velto::IgnoredBrokenPipe broken_pipe;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  velto::PosixPlatform posix;
  velto::Platform platform = posix.platform();
  return velto::RunVelto(platform, velto::CommandTailFromArguments(arguments));
}
