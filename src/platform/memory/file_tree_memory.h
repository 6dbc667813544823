#pragma once
// The tree behind MemoryFileSystem.

#include <map>
#include <memory>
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
  MemoryNode* parent = nullptr;
  std::map<std::string, std::unique_ptr<MemoryNode>> children;  // in byte order of the name
};

// The child of that name: the exact name first, else the spelling ChooseSpelling takes;
// nullptr when there is none, and when there are several (`several` then says which).
MemoryNode* LookUp(const MemoryNode& dir, const std::string& name, std::string* several = nullptr);
// The attribute Find reports: a name beginning with "." is hidden, a device is system.
std::uint8_t EntryAttribute(const MemoryNode& node);
}  // namespace velto
