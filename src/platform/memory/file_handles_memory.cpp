// The open files of MemoryFileSystem: the opens, and the calls of an open file.

#include <algorithm>
#include <cstring>

#include "platform/failure_text.h"
#include "platform/lines_file.h"
#include "platform/link_rule.h"
#include "platform/memory/file_system_memory.h"
#include "platform/memory/file_tree_memory.h"

namespace velto {

// An open file of the twin: its calls are the twin's, by the number it was given.
class MemoryFile final : public File {
 public:
  MemoryFile(MemoryFileSystem& twin, MemoryFileSystem::Handle handle)
      : twin_(twin), handle_(handle) {}
  // Given up without a word: counted as no call, never failing.
  ~MemoryFile() override { twin_.Forget(handle_); }

  DosResult<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) override {
    return twin_.ReadAt(handle_, offset, buffer);
  }
  DosResult<std::size_t> WriteAt(std::uint64_t offset, std::span<const char> bytes) override {
    return twin_.WriteAt(handle_, offset, bytes);
  }
  DosResult<std::uint64_t> Size() override { return twin_.Size(handle_); }
  DosStatus Sync() override { return twin_.Sync(handle_); }
  DosStatus Lock() override { return twin_.Lock(handle_); }
  DosStatus Truncate(std::uint64_t size) override { return twin_.Truncate(handle_, size); }
  DosResult<FileIdentity> Identify() override { return twin_.Identify(handle_); }
  DosStatus Close() override { return twin_.Close(handle_); }

 private:
  MemoryFileSystem& twin_;
  const MemoryFileSystem::Handle handle_;
};

void MemoryFileSystem::Forget(Handle handle) {
  const std::unique_lock lock = Hold();
  shared_->handles.erase(handle);
}

MemoryFileSystem::OpenState* MemoryFileSystem::Find(Handle handle) {
  auto it = shared_->handles.find(handle);
  return it == shared_->handles.end() ? nullptr : &it->second;
}

DosResult<OpenFile> MemoryFileSystem::NewFile(Node* node, OpenAccess access) {
  const Handle handle = shared_->next_handle++;
  shared_->handles[handle] = OpenState{node, access, false};
  return {OpenFile(std::make_unique<MemoryFile>(*this, handle))};
}

DosResult<OpenFile> MemoryFileSystem::OpenListing(std::string_view path) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::OpenListing); error != DosError::None) {
    return {{}, error};
  }
  return OpenExisting(path, OpenAccess::Read);
}

DosResult<OpenFile> MemoryFileSystem::OpenReport(std::string_view path, ReportOpen how) {
  const std::unique_lock lock = Hold();
  const FsCall call = how == ReportOpen::Create ? FsCall::CreateReport : FsCall::OpenReport;
  if (DosError error = CountAndCheck(call); error != DosError::None) return {{}, error};
  return OpenAsReport(path, how);
}

DosResult<OpenFile> MemoryFileSystem::OpenAsReport(std::string_view path, ReportOpen how) {
  if (how == ReportOpen::Create) return Create(path);
  return OpenExisting(path,
                      how == ReportOpen::WriteOnly ? OpenAccess::Write : OpenAccess::ReadWrite);
}

std::string MemoryFileSystem::TreePathOfLines(std::string_view path) {
  std::string tree_path = path == "-" ? std::string("\\DEV\\STDOUT") : std::string(path);
  std::replace(tree_path.begin(), tree_path.end(), '/', '\\');
  return tree_path;
}

DosResult<OpenFile> MemoryFileSystem::OpenLines(std::string_view path, ReportOpen how) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::OpenLines); error != DosError::None) {
    return {{}, error};
  }
  const std::string tree_path = TreePathOfLines(path);
  const Resolved found = Resolve(tree_path);
  if (found.parent != nullptr) {
    for (const Node* folder = found.parent; folder != nullptr; folder = folder->parent) {
      if (folder == current_) {
        return {{},
                DosError::AccessDenied,
                LinesFileInCheckedDirectory(
                    path, folder != found.parent ? LinesNesting::Inside : LinesNesting::Current)};
      }
    }
  }
  return OpenAsReport(tree_path, how);
}

DosResult<OpenFile> MemoryFileSystem::OpenExisting(std::string_view path, OpenAccess access) {
  Resolved found = Resolve(path);
  if (found.node == nullptr) return {{}, found.error, std::move(found.reason)};
  if (found.node->kind == NodeKind::Directory) return {{}, DosError::AccessDenied};
  if (access != OpenAccess::Read && (found.node->stamp.attribute & kAttrReadOnly) != 0 &&
      found.node->kind == NodeKind::File) {
    return {{}, DosError::AccessDenied};
  }
  return NewFile(found.node, access);
}

DosResult<OpenFile> MemoryFileSystem::Create(std::string_view path) {
  Resolved found = Resolve(path);
  if (found.node == nullptr) {
    if (found.error != DosError::FileNotFound) return {{}, found.error, std::move(found.reason)};
    auto node = std::make_unique<Node>();
    node->name = found.last;
    node->parent = found.parent;
    found.node = node.get();
    found.parent->children[found.last] = std::move(node);
  }
  if (found.node->kind == NodeKind::Directory) return {{}, DosError::AccessDenied};
  if (found.node->kind == NodeKind::File && (found.node->stamp.attribute & kAttrReadOnly) != 0) {
    return {{}, DosError::AccessDenied};
  }
  return NewFile(found.node, OpenAccess::ReadWrite);
}

DosResult<std::size_t> MemoryFileSystem::ReadAt(Handle handle, std::uint64_t offset,
                                                std::span<char> buffer) {
  std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Read); error != DosError::None) return {0, error};
  if (shared_->on_read) {
    // Without the lock: the hook may change the tree.
    const std::function<void(std::uint32_t)> hook = shared_->on_read;
    const std::uint32_t nth = shared_->counts[Index(FsCall::Read)];
    lock.unlock();
    hook(nth);
    lock.lock();
  }
  OpenState* open = Find(handle);
  if (open == nullptr) return {0, DosError::InvalidHandle};
  if (open->access == OpenAccess::Write) return {0, DosError::AccessDenied};
  if (open->node->kind == NodeKind::Device) return {0, DosError::None};
  const std::string& bytes = open->node->bytes;
  if (offset >= bytes.size()) return {0, DosError::None};
  const std::size_t n = std::min<std::uint64_t>(buffer.size(), bytes.size() - offset);
  std::memcpy(buffer.data(), bytes.data() + offset, n);
  return {n, DosError::None};
}

DosResult<std::size_t> MemoryFileSystem::WriteAt(Handle handle, std::uint64_t offset,
                                                 std::span<const char> bytes) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Write); error != DosError::None) return {0, error};
  OpenState* open = Find(handle);
  if (open == nullptr) return {0, DosError::InvalidHandle};
  if (open->access == OpenAccess::Read) return {0, DosError::AccessDenied};
  std::string& data = open->node->bytes;
  if (open->node->kind == NodeKind::Device) {
    data.append(bytes.data(), bytes.size());
    return {bytes.size(), DosError::None};
  }
  std::size_t n = bytes.size();
  if (shared_->capacity) {
    // Bytes written over the file's own take no room; only those beyond its end do.
    const std::uint64_t over = data.size() > offset ? data.size() - offset : 0;
    const std::uint64_t room =
        *shared_->capacity > shared_->disk_used ? *shared_->capacity - shared_->disk_used : 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, over + room));
  }
  if (n == 0) return {0, DosError::None};
  if (data.size() < offset + n) {
    shared_->disk_used += offset + n - data.size();
    data.resize(offset + n, '\0');
  }
  std::memcpy(data.data() + offset, bytes.data(), n);
  shared_->bytes_written += n;
  return {n, DosError::None};
}

DosResult<std::uint64_t> MemoryFileSystem::Size(Handle handle) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Size); error != DosError::None) return {0, error};
  OpenState* open = Find(handle);
  if (open == nullptr) return {0, DosError::InvalidHandle};
  if (open->node->kind == NodeKind::Device) return {0, DosError::None};
  return {open->node->bytes.size(), DosError::None};
}

DosStatus MemoryFileSystem::Close(Handle handle) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Close, handle); error != DosError::None) {
    shared_->handles.erase(
        handle);  // a refused close releases the file all the same, as POSIX's does
    return {error};
  }
  if (shared_->handles.erase(handle) == 0) return {DosError::InvalidHandle};
  return {};
}

DosStatus MemoryFileSystem::Sync(Handle handle) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Sync); error != DosError::None) return {error};
  if (Find(handle) == nullptr) return {DosError::InvalidHandle};
  return {};
}

DosStatus MemoryFileSystem::Lock(Handle handle) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Lock); error != DosError::None) return {error};
  OpenState* open = Find(handle);
  if (open == nullptr) return {DosError::InvalidHandle};
  if (open->node->locked_by_other) return {DosError::LockViolation};
  open->locked = true;
  return {};
}

DosStatus MemoryFileSystem::Truncate(Handle handle, std::uint64_t size) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Truncate); error != DosError::None) return {error};
  OpenState* open = Find(handle);
  if (open == nullptr) return {DosError::InvalidHandle};
  if (open->node->kind == NodeKind::File && open->node->bytes.size() > size) {
    const std::uint64_t freed = open->node->bytes.size() - size;
    shared_->disk_used -= std::min(shared_->disk_used, freed);
    open->node->bytes.resize(static_cast<std::size_t>(size));
  }
  return {};
}

// A node's identity is its address; every node of the tree keeps its one name.
DosResult<FileIdentity> MemoryFileSystem::Identify(Handle handle) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::Identify); error != DosError::None) {
    return {{}, error};
  }
  OpenState* open = Find(handle);
  if (open == nullptr) return {{}, DosError::InvalidHandle};
  FileIdentity identity{0, reinterpret_cast<std::uintptr_t>(open->node),
                        open->node->removed ? 0u : 1u, open->node->kind == NodeKind::Device,
                        open->node->name};
  identity.size = open->node->bytes.size();
  identity.modified = std::int64_t{open->node->stamp.date} << 16 | open->node->stamp.time;
  return {std::move(identity), DosError::None};
}

DosResult<OpenFile> MemoryFileSystem::OpenEntry(std::string_view name) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::OpenEntry); error != DosError::None) {
    return {{}, error};
  }
  const auto found = current_->children.find(std::string(name));
  if (found == current_->children.end()) return {{}, DosError::FileNotFound};
  Node* node = found->second.get();
  if (node->link_owner) {
    if (!FollowsLinkOf(*node->link_owner, shared_->running_user)) {
      return {
          {},
          DosError::AccessDenied,
          RefusedText(FullPath(node), "a link owned by user " + std::to_string(*node->link_owner))};
    }
    node = ResolveTarget(*node).node;
    if (node == nullptr) return {{}, DosError::FileNotFound};
  }
  if (node->kind != NodeKind::File) {
    return {{}, DosError::AccessDenied, FailureText(FullPath(node), "not a regular file")};
  }
  return NewFile(node, OpenAccess::Read);
}

DosResult<FileIdentity> MemoryFileSystem::IdentifyPath(std::string_view path) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::IdentifyPath); error != DosError::None) {
    return {{}, error};
  }
  Resolved found = Resolve(path);
  if (found.node == nullptr) return {{}, found.error};
  return {{0,
           reinterpret_cast<std::uintptr_t>(found.node),
           1,
           found.node->kind == NodeKind::Device,
           {}},
          DosError::None};
}

}  // namespace velto
