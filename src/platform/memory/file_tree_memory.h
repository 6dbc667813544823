#pragma once
// The tree behind MemoryFileSystem.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/memory/file_system_memory.h"

namespace velto {

enum class NodeKind : std::uint8_t { Directory, File, Device };

struct MemoryNode {
  std::string name;  // as stored, in its own case
  NodeKind kind = NodeKind::File;
  FileStamp stamp;
  std::string bytes;  // a file's data, or what was written to a device
  bool locked_by_other = false;
  bool removed = false;  // RemoveFile took it out of its directory
  // A symbolic link: its owner and its target (a path of the tree); `stamp` is the link's own
  // and its size the target path's length, as the system tells of a link itself.
  std::optional<std::uint32_t> link_owner;
  std::string link_target;
  MemoryNode* parent = nullptr;
  std::map<std::string, std::unique_ptr<MemoryNode>> children;  // in byte order of the name
};

// The child of that name: the exact name first, else the spelling ChooseSpelling takes;
// nullptr when there is none, and when there are several (`several` then says which).
MemoryNode* LookUp(const MemoryNode& dir, const std::string& name, std::string* several = nullptr);
// The attribute Find reports: a name beginning with "." is hidden, a device is system.
std::uint8_t EntryAttribute(const MemoryNode& node);
}  // namespace velto
