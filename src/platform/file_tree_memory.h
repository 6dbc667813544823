#pragma once
// The tree behind MemoryFileSystem and the name rules it shares with the POSIX platform.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system_memory.h"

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

inline bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The path without a leading drive ("C:").
std::string_view StripDrive(std::string_view path);
// The path's components; both separators split, empty components are dropped.
std::vector<std::string> SplitComponents(std::string_view path);
// The child of that name: the exact name first, else the first in byte order that equals it
// ignoring ASCII case; nullptr when there is none.
MemoryNode* LookUp(const MemoryNode& dir, const std::string& name);
// The attribute Find reports: a name beginning with "." is hidden, a device is system.
std::uint8_t EntryAttribute(const MemoryNode& node);
}  // namespace velto
