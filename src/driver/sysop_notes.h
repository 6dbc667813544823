#pragma once
// The lines a run that succeeds writes on standard error: each says what the sysop should look
// at, in the form of every other line there ("velto: " and the name first).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The checked directory holds no file while the listing names `named`: an upload volume that
// is not mounted leaves its mount point empty, and every listed file would seem gone.
std::string EmptyDirectoryNote(std::string_view scan_typed, std::size_t named);
// A stranger's link in the checked directory, reported as itself and offered to no one.
std::string UnfollowedLinkNote(std::string_view disk_name, std::uint32_t owner);
// A file the copy search left out (it changed or vanished while read, or could not be read):
// its name as the report shows it, in a board run its area's tag in front.
std::string CopyLeftOutNote(const std::string* tag, std::string_view shown, std::string_view why);
// The files without a description beyond those named: `rest` of them.
std::string UndescribedRestNote(std::size_t rest);

}  // namespace velto
