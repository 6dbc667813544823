#pragma once
// Makes a listing or report name a full DOS path before it is opened.

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace velto {

// Drive, current directory for a relative name, components as typed (the lookup tries that
// spelling first) with "." and ".." resolved: a full path of at most 129 characters. Raises
// RunError::BadFileName or RunError::DeviceUnavailable.
std::string MakeFullPath(FileSystem& file_system, std::string_view path);

}  // namespace velto
