// velto LISTING DIRECTORY REPORT

#include <string>
#include <string_view>
#include <vector>

#include "driver/command_tail.h"
#include "driver/run.h"
// The platform is chosen by the build: platform/posix_platform.h or platform/windows_platform.h.
#include VELTO_PLATFORM_HEADER

int main(int argc, char** argv) {
  const std::vector<std::string> given = velto::NativePlatform::Arguments(argc, argv);
  const std::vector<std::string_view> arguments(given.begin(), given.end());
  velto::NativePlatform native;
  velto::Platform platform = native.platform();
  return velto::RunVelto(platform, velto::CommandTailFromArguments(arguments));
}
