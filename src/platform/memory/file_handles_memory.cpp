// The handle calls of MemoryFileSystem: the opens, read, write, seek, close, commit, lock.

#include <algorithm>
#include <cstring>

#include "platform/lines_file.h"
#include "platform/memory/file_system_memory.h"
#include "platform/memory/file_tree_memory.h"

namespace velto {

MemoryFileSystem::Handle* MemoryFileSystem::Find(FileHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

DosResult<FileHandle> MemoryFileSystem::NewHandle(Node* node, OpenAccess access) {
  const FileHandle handle = next_handle_++;
  handles_[handle] = Handle{node, access, 0, false};
  return {handle, DosError::None};
}

DosResult<FileHandle> MemoryFileSystem::OpenListing(std::string_view path) {
  if (DosError error = CountAndCheck(FsCall::OpenListing); error != DosError::None) {
    return {-1, error};
  }
  return OpenExisting(path, OpenAccess::Read);
}

DosResult<FileHandle> MemoryFileSystem::OpenReport(std::string_view path, ReportOpen how) {
  if (how == ReportOpen::Create) return Create(path);
  if (DosError error = CountAndCheck(FsCall::OpenReport); error != DosError::None) {
    return {-1, error};
  }
  return OpenExisting(path,
                      how == ReportOpen::WriteOnly ? OpenAccess::Write : OpenAccess::ReadWrite);
}

std::string MemoryFileSystem::TreePathOfLines(std::string_view path) {
  std::string tree_path = path == "-" ? std::string("\\DEV\\STDOUT") : std::string(path);
  std::replace(tree_path.begin(), tree_path.end(), '/', '\\');
  return tree_path;
}

DosResult<FileHandle> MemoryFileSystem::OpenLines(std::string_view path, ReportOpen how) {
  const std::string tree_path = TreePathOfLines(path);
  const Resolved found = Resolve(tree_path);
  if (found.parent != nullptr) {
    for (const Node* folder = found.parent; folder != nullptr; folder = folder->parent) {
      if (folder == current_) {
        return {-1, DosError::AccessDenied,
                LinesFileInCheckedDirectory(
                    path, folder != found.parent ? LinesNesting::Inside : LinesNesting::Current)};
      }
    }
  }
  return OpenReport(tree_path, how);
}

DosResult<FileHandle> MemoryFileSystem::OpenExisting(std::string_view path, OpenAccess access) {
  Resolved found = Resolve(path);
  if (found.node == nullptr) return {-1, found.error, std::move(found.reason)};
  if (found.node->kind == NodeKind::Directory) return {-1, DosError::AccessDenied};
  if (access != OpenAccess::Read && (found.node->stamp.attribute & kAttrReadOnly) != 0 &&
      found.node->kind == NodeKind::File) {
    return {-1, DosError::AccessDenied};
  }
  return NewHandle(found.node, access);
}

DosResult<FileHandle> MemoryFileSystem::Create(std::string_view path) {
  if (DosError error = CountAndCheck(FsCall::CreateReport); error != DosError::None) {
    return {-1, error};
  }
  Resolved found = Resolve(path);
  if (found.node == nullptr) {
    if (found.error != DosError::FileNotFound) return {-1, found.error, std::move(found.reason)};
    auto node = std::make_unique<Node>();
    node->name = found.last;
    node->parent = found.parent;
    found.node = node.get();
    found.parent->children[found.last] = std::move(node);
  }
  if (found.node->kind == NodeKind::Directory) return {-1, DosError::AccessDenied};
  if (found.node->kind == NodeKind::File && (found.node->stamp.attribute & kAttrReadOnly) != 0) {
    return {-1, DosError::AccessDenied};
  }
  return NewHandle(found.node, OpenAccess::ReadWrite);
}

DosResult<std::size_t> MemoryFileSystem::Read(FileHandle handle, std::span<char> buffer) {
  if (DosError error = CountAndCheck(FsCall::Read); error != DosError::None) return {0, error};
  Handle* open = Find(handle);
  if (open == nullptr) return {0, DosError::InvalidHandle};
  if (open->access == OpenAccess::Write) return {0, DosError::AccessDenied};
  if (open->node->kind == NodeKind::Device) return {0, DosError::None};
  const std::string& bytes = open->node->bytes;
  if (open->position >= bytes.size()) return {0, DosError::None};
  const std::size_t n = std::min<std::uint64_t>(buffer.size(), bytes.size() - open->position);
  std::memcpy(buffer.data(), bytes.data() + open->position, n);
  open->position += n;
  return {n, DosError::None};
}

DosResult<std::size_t> MemoryFileSystem::Write(FileHandle handle, std::span<const char> bytes) {
  if (DosError error = CountAndCheck(FsCall::Write); error != DosError::None) return {0, error};
  Handle* open = Find(handle);
  if (open == nullptr) return {0, DosError::InvalidHandle};
  if (open->access == OpenAccess::Read) return {0, DosError::AccessDenied};
  std::string& data = open->node->bytes;
  if (open->node->kind == NodeKind::Device) {
    data.append(bytes.data(), bytes.size());
    return {bytes.size(), DosError::None};
  }
  std::size_t n = bytes.size();
  if (capacity_) {
    // Bytes written over the file's own take no room; only those beyond its end do.
    const std::uint64_t over = data.size() > open->position ? data.size() - open->position : 0;
    const std::uint64_t room = *capacity_ > disk_used_ ? *capacity_ - disk_used_ : 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, over + room));
  }
  if (n == 0) return {0, DosError::None};
  if (data.size() < open->position + n) {
    disk_used_ += open->position + n - data.size();
    data.resize(open->position + n, '\0');
  }
  std::memcpy(data.data() + open->position, bytes.data(), n);
  open->position += n;
  bytes_written_ += n;
  return {n, DosError::None};
}

DosResult<std::uint64_t> MemoryFileSystem::Seek(FileHandle handle, std::int64_t offset,
                                                SeekOrigin origin) {
  if (DosError error = CountAndCheck(FsCall::Seek); error != DosError::None) return {0, error};
  Handle* open = Find(handle);
  if (open == nullptr) return {0, DosError::InvalidHandle};
  if (open->node->kind == NodeKind::Device) return {0, DosError::None};
  std::int64_t base = 0;
  if (origin == SeekOrigin::End) base = static_cast<std::int64_t>(open->node->bytes.size());
  const std::int64_t target = base + offset;
  if (target < 0) return {0, DosError::InvalidFunction};  // before the start of the file
  open->position = static_cast<std::uint64_t>(target);
  return {open->position, DosError::None};
}

DosStatus MemoryFileSystem::Close(FileHandle handle) {
  if (DosError error = CountAndCheck(FsCall::Close, handle); error != DosError::None) {
    handles_.erase(handle);  // a refused close releases the handle all the same, as POSIX's does
    return {error};
  }
  if (handles_.erase(handle) == 0) return {DosError::InvalidHandle};
  return {};
}

DosStatus MemoryFileSystem::Commit(FileHandle handle) {
  if (DosError error = CountAndCheck(FsCall::Commit); error != DosError::None) return {error};
  if (Find(handle) == nullptr) return {DosError::InvalidHandle};
  return {};
}

DosStatus MemoryFileSystem::Lock(FileHandle handle) {
  if (DosError error = CountAndCheck(FsCall::Lock); error != DosError::None) return {error};
  Handle* open = Find(handle);
  if (open == nullptr) return {DosError::InvalidHandle};
  if (open->node->locked_by_other) return {DosError::LockViolation};
  open->locked = true;
  return {};
}

DosStatus MemoryFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  Handle* open = Find(handle);
  if (open == nullptr) return {DosError::InvalidHandle};
  if (open->node->kind == NodeKind::File && open->node->bytes.size() > size) {
    const std::uint64_t freed = open->node->bytes.size() - size;
    disk_used_ -= std::min(disk_used_, freed);
    open->node->bytes.resize(static_cast<std::size_t>(size));
  }
  return {};
}

// A node's identity is its address; every node of the tree keeps its one name.
DosResult<FileIdentity> MemoryFileSystem::Identify(FileHandle handle) {
  Handle* open = Find(handle);
  if (open == nullptr) return {{}, DosError::InvalidHandle};
  FileIdentity identity{0, reinterpret_cast<std::uintptr_t>(open->node), 1,
                        open->node->kind == NodeKind::Device, open->node->name};
  identity.size = open->node->bytes.size();
  identity.modified = std::int64_t{open->node->stamp.date} << 16 | open->node->stamp.time;
  return {std::move(identity), DosError::None};
}

DosResult<FileIdentity> MemoryFileSystem::IdentifyPath(std::string_view path) {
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
