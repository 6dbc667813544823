#include "platform/windows/identity_windows.h"

namespace velto::windows {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  FileIdentity identity{info.dwVolumeSerialNumber, index, info.nNumberOfLinks, false, {}};
  identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  identity.modified =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  return identity;
}

FileIdentity DeviceIdentity(bool terminal) {
  FileIdentity device;
  device.character_device = true;
  device.terminal = terminal;
  return device;
}

}  // namespace velto::windows
