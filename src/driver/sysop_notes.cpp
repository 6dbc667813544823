#include "driver/sysop_notes.h"

#include "driver/program_line.h"
#include "platform/dos_names.h"
#include "platform/failure_text.h"

namespace velto {

// Names and paths may hold control bytes: shown as the report shows them.
std::string EmptyDirectoryNote(std::string_view scan_typed, std::size_t named) {
  return ProgramLine(
      FailureText(NameAsSpelled(scan_typed),
                  FailureText("no file found though the listing names " + std::to_string(named),
                              "is the volume mounted?")));
}

std::string UnfollowedLinkNote(std::string_view disk_name, std::uint32_t owner) {
  return ProgramLine(
      FailureText(NameAsSpelled(disk_name),
                  "a link owned by user " + std::to_string(owner) + ", not followed"));
}

std::string CopyLeftOutNote(const std::string* tag, std::string_view shown, std::string_view why) {
  const std::string name = tag ? FailureText(*tag, shown) : std::string(shown);
  return ProgramLine(FailureText(name, FailureText("left out of the copies", why)));
}

std::string UndescribedRestNote(std::size_t rest) {
  return ProgramLine(std::to_string(rest) + (rest == 1 ? " more file has" : " more files have") +
                     " no description, not named");
}

}  // namespace velto
