#pragma once
// The tree behind MemoryFileSystem, and what its places share.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What every place of one twin shares: the tree and where a place starts, the open files, the
// planted faults and their countdowns, the disk and the set-up's rules. Each call of a place
// holds `mutex` while it reads or changes any of it.
struct MemoryFileSystem::Shared {
  std::mutex mutex;
  std::unique_ptr<MemoryNode> root;
  MemoryNode* start = nullptr;  // where a place starts (SetCurrentDirectoryForTest)
  std::map<Handle, OpenState> handles;
  Handle next_handle = 5;  // 0 to 4 are the standard handles
  std::vector<PlantedFault> faults;
  std::uint32_t counts[kFsCallKinds] = {};
  std::uint32_t faults_fired = 0;
  std::optional<std::uint64_t> capacity;
  std::uint64_t disk_used = 0;  // room taken since the capacity was set
  std::uint64_t bytes_written = 0;
  CaseRule case_rule;
  std::uint32_t running_user = 1000;
  std::vector<std::unique_ptr<MemoryNode>> removed;  // RemoveFile's, alive for open readers
  std::function<void(std::uint32_t)> on_read;
};

// The child of that name: the exact name first, else the spelling ChooseSpelling takes;
// nullptr when there is none, and when there are several (`several` then says which).
MemoryNode* LookUp(const MemoryNode& dir, const std::string& name, std::string* several = nullptr);
// The attribute Find reports: a name beginning with "." is hidden, a device is system.
std::uint8_t EntryAttribute(const MemoryNode& node);
}  // namespace velto
