#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"
#include "platform/windows/windows_platform.h"

namespace velto {

std::vector<std::string> WindowsPlatform::Arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(windows::Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace velto
