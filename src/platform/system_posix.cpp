#include "platform/system_posix.h"

namespace velto {

DosVersion PosixSystem::GetVersion() {
  return {5, 0};
}

StartupFault PosixSystem::CheckRunTimeSupport() {
  return StartupFault::None;
}

}  // namespace velto
