#include "platform/memory/file_system_memory.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "platform/link_rule.h"
#include "platform/memory/file_tree_memory.h"

namespace velto {

MemoryFileSystem::MemoryFileSystem() : MemoryFileSystem(std::make_shared<Shared>()) {
  shared_->root = std::make_unique<Node>();
  shared_->root->kind = NodeKind::Directory;
  shared_->root->stamp.attribute = kAttrDirectory;
  shared_->start = shared_->root.get();
  current_ = shared_->start;
}

MemoryFileSystem::MemoryFileSystem(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)), current_(shared_->start) {}

MemoryFileSystem::~MemoryFileSystem() = default;

std::unique_ptr<MemoryFileSystem> MemoryFileSystem::NewPlace() const {
  const std::unique_lock lock = Hold();
  return std::unique_ptr<MemoryFileSystem>(new MemoryFileSystem(shared_));
}

std::unique_lock<std::mutex> MemoryFileSystem::Hold() const {
  return std::unique_lock(shared_->mutex);
}

// --- Set-up. ---

MemoryFileSystem::Node* MemoryFileSystem::MakePath(std::string_view path) {
  Node* node = shared_->root.get();
  for (const std::string_view name : SplitFullPath(path).names) {
    auto& child = node->children[std::string(name)];
    if (!child) {
      child = std::make_unique<Node>();
      child->name = name;
      child->parent = node;
      child->kind = NodeKind::Directory;
      child->stamp.attribute = kAttrDirectory;
    }
    node = child.get();
  }
  return node;
}

void MemoryFileSystem::AddDirectory(std::string_view path, std::uint8_t attribute) {
  const std::unique_lock lock = Hold();
  Node* node = MakePath(path);
  node->kind = NodeKind::Directory;
  node->stamp.attribute = static_cast<std::uint8_t>(attribute | kAttrDirectory);
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes,
                               const FileStamp& stamp) {
  const std::unique_lock lock = Hold();
  MakeFile(path, bytes, stamp);
}

MemoryFileSystem::Node* MemoryFileSystem::MakeFile(std::string_view path, std::string_view bytes,
                                                   const FileStamp& stamp) {
  Node* node = MakePath(path);
  node->kind = NodeKind::File;
  node->children.clear();
  node->stamp = stamp;
  node->bytes = std::string(bytes);
  return node;
}

void MemoryFileSystem::AddLink(std::string_view path, std::uint32_t owner, std::string_view target,
                               const FileStamp& stamp) {
  const std::unique_lock lock = Hold();
  Node* node = MakeFile(path, {}, stamp);
  node->link_owner = owner;
  node->link_target = std::string(target);
  if (!stamp.size) node->stamp.size = target.size();
}

void MemoryFileSystem::AddDevice(std::string_view path) {
  const std::unique_lock lock = Hold();
  Node* node = MakePath(path);
  node->kind = NodeKind::Device;
  node->children.clear();
  node->stamp = FileStamp{};
  node->stamp.attribute = 0;
  node->bytes.clear();
}

void MemoryFileSystem::RemoveFile(std::string_view path) {
  const std::unique_lock lock = Hold();
  Resolved found = Resolve(path);
  if (found.node == nullptr || found.node->kind == NodeKind::Directory) return;
  Node* parent = found.node->parent;
  const auto it = parent->children.find(found.node->name);
  if (it == parent->children.end()) return;
  it->second->removed = true;
  shared_->removed.push_back(std::move(it->second));
  parent->children.erase(it);
}

void MemoryFileSystem::OnRead(std::function<void(std::uint32_t nth)> hook) {
  const std::unique_lock lock = Hold();
  shared_->on_read = std::move(hook);
}

void MemoryFileSystem::MarkLockedByOther(std::string_view path) {
  const std::unique_lock lock = Hold();
  Resolved found = Resolve(path);
  if (found.node != nullptr) found.node->locked_by_other = true;
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view path) const {
  const std::unique_lock lock = Hold();
  Resolved found = Resolve(path);
  if (found.node == nullptr || found.node->kind == NodeKind::Directory) return std::nullopt;
  return found.node->bytes;
}

void MemoryFileSystem::SetCurrentDirectoryForTest(std::string_view path) {
  const std::unique_lock lock = Hold();
  Resolved found = Resolve(path);
  if (found.node != nullptr && found.node->kind == NodeKind::Directory) {
    current_ = found.node;
    shared_->start = found.node;
  }
}

std::string MemoryFileSystem::CurrentDirectory() const {
  const std::unique_lock lock = Hold();
  return CurrentPath();
}

std::string MemoryFileSystem::CurrentPath() const {
  std::string path;
  for (const Node* node = current_; node != shared_->root.get(); node = node->parent) {
    path.insert(0, node->name);
    if (node->parent != shared_->root.get()) path.insert(0, "\\");
  }
  return path;
}

std::string MemoryFileSystem::FullPath(const Node* node) const {
  std::string path;
  for (; node != shared_->root.get(); node = node->parent) path.insert(0, "\\" + node->name);
  return "C:" + (path.empty() ? std::string("\\") : path);
}

std::map<std::string, std::string> MemoryFileSystem::Tree() const {
  const std::unique_lock lock = Hold();
  std::map<std::string, std::string> tree;
  std::vector<const Node*> pending{shared_->root.get()};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    tree[FullPath(node)] = node->link_owner ? "-> " + node->link_target : node->bytes;
    for (const auto& [name, child] : node->children) pending.push_back(child.get());
  }
  return tree;
}

std::vector<OpenFileInfo> MemoryFileSystem::OpenHandles() const {
  const std::unique_lock lock = Hold();
  std::vector<OpenFileInfo> open;
  for (const auto& [handle, state] : shared_->handles) {
    open.push_back({handle, FullPath(state.node), state.access});
  }
  return open;
}

// --- Faults. ---

void MemoryFileSystem::Plant(const PlantedFault& fault) {
  const std::unique_lock lock = Hold();
  shared_->faults.push_back(fault);
}

void MemoryFileSystem::ClearFaults() {
  const std::unique_lock lock = Hold();
  shared_->faults.clear();
}

void MemoryFileSystem::SetDiskCapacity(std::uint64_t bytes) {
  const std::unique_lock lock = Hold();
  shared_->capacity = bytes;
  shared_->disk_used = 0;
}

std::uint32_t MemoryFileSystem::CallCount(FsCall call) const {
  const std::unique_lock lock = Hold();
  return shared_->counts[Index(call)];
}

std::uint32_t MemoryFileSystem::FaultsFired() const {
  const std::unique_lock lock = Hold();
  return shared_->faults_fired;
}

std::uint64_t MemoryFileSystem::BytesWritten() const {
  const std::unique_lock lock = Hold();
  return shared_->bytes_written;
}

void MemoryFileSystem::SetRunningUser(std::uint32_t user) {
  const std::unique_lock lock = Hold();
  shared_->running_user = user;
}

CaseRule MemoryFileSystem::NameCase() const {
  const std::unique_lock lock = Hold();
  return shared_->case_rule;
}

void MemoryFileSystem::UseCaseRule(CaseRule rule) {
  const std::unique_lock lock = Hold();
  shared_->case_rule = rule;
}

void MemoryFileSystem::FailCall(FsCall call, std::uint32_t nth, DosError error,
                                FaultRepeat repeat) {
  Plant({call, nth, repeat, error});
}

void MemoryFileSystem::FailCall(FsCall call, std::uint32_t nth, CriticalFault fault,
                                FaultRepeat repeat) {
  Plant({call, nth, repeat, fault});
}

DosError MemoryFileSystem::CountAndCheck(FsCall call, Handle give_up) {
  const std::uint32_t count = ++shared_->counts[Index(call)];
  for (const PlantedFault& fault : shared_->faults) {
    if (fault.call != call) continue;
    const bool fires = count == fault.nth || (fault.repeat == FaultRepeat::FromThenOn &&
                                              fault.nth != 0 && count > fault.nth);
    if (!fires) continue;
    ++shared_->faults_fired;
    if (const auto* error = std::get_if<DosError>(&fault.effect)) return *error;
    // A device failure abandons the call for good: a file being closed is given up first.
    if (give_up >= 0) shared_->handles.erase(give_up);
    return DeviceFailure(std::get<CriticalFault>(fault.effect));
  }
  return DosError::None;
}

// --- Paths. ---

MemoryFileSystem::Resolved MemoryFileSystem::Resolve(std::string_view path) const {
  const FullPathParts parts = SplitFullPath(path);
  if (parts.drive && *parts.drive != kDriveC) {
    Resolved refused;
    refused.error = DosError::PathNotFound;
    return refused;
  }
  Resolved out = ResolveToLink(parts.names);
  if (out.node != nullptr && out.node->link_owner) return FollowLink(std::move(out));
  return out;
}

MemoryFileSystem::Resolved MemoryFileSystem::ResolveToLink(
    const std::vector<std::string_view>& names) const {
  Resolved out;
  Node* dir = shared_->root.get();
  if (names.empty()) {
    out.node = dir;
    return out;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    dir = LookUp(*dir, std::string(names[i]), &out.reason);
    if (dir == nullptr || dir->kind != NodeKind::Directory) {
      out.error = out.reason.empty() ? DosError::PathNotFound : DosError::AccessDenied;
      return out;
    }
  }
  out.parent = dir;
  out.last = std::string(names.back());
  out.node = LookUp(*dir, out.last, &out.reason);
  if (out.node == nullptr) {
    out.error = out.reason.empty() ? DosError::FileNotFound : DosError::AccessDenied;
  }
  return out;
}

MemoryFileSystem::Resolved MemoryFileSystem::FollowLink(Resolved link) const {
  const std::uint32_t owner = *link.node->link_owner;
  if (!FollowsLinkOf(owner, shared_->running_user)) {
    Resolved refused;
    refused.error = DosError::AccessDenied;
    refused.reason =
        RefusedText(FullPath(link.node), "a link owned by user " + std::to_string(owner));
    return refused;
  }
  return ResolveTarget(*link.node);
}

MemoryFileSystem::Resolved MemoryFileSystem::ResolveTarget(const Node& link) const {
  // From the root; a link to a link leads nowhere, as far as the twin's links go.
  Resolved target = ResolveToLink(SplitFullPath(link.link_target).names);
  if (target.node == nullptr || target.node->link_owner) {
    target.node = nullptr;
    target.error = DosError::FileNotFound;
  }
  return target;
}

DosStatus MemoryFileSystem::EnterDirectory(std::string_view path) {
  const std::unique_lock lock = Hold();
  if (const std::optional<std::uint8_t> drive = DriveNamedBy(path)) {
    selected_disks_.push_back(*drive);
  }
  if (DosError error = CountAndCheck(FsCall::EnterDirectory); error != DosError::None) {
    return {error};
  }
  Resolved found = Resolve(path);
  if (!found.reason.empty()) {
    return {DosError::AccessDenied, std::move(found.reason)};  // several spellings: no guess
  }
  if (found.node == nullptr || found.node->kind != NodeKind::Directory) {
    return {DosError::PathNotFound};  // Change Directory knows only "path not found"
  }
  current_ = found.node;
  return {};
}

DosResult<std::string> MemoryFileSystem::GetCurrentDirectory(std::uint8_t drive) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::GetCurrentDirectory); error != DosError::None) {
    return {{}, error};
  }
  if (drive != 0 && drive != kDriveC + 1) return {{}, DosError::InvalidDrive};
  return {CurrentPath(), DosError::None};
}

// --- Find. ---

DosStatus MemoryFileSystem::ListDirectory(DirectoryListing& listing) {
  const std::unique_lock lock = Hold();
  listing.Release();
  listed_ = nullptr;
  if (DosError error = CountAndCheck(FsCall::ListDirectory); error != DosError::None) {
    return {error};
  }
  for (const auto& [name, child] : current_->children) {
    // A link's target decides what it is, as on POSIX.
    if (child->link_owner) {
      listing.Add(name, IsHiddenName(name) ? kAttrHidden : 0, EntryKind::Undecided);
    } else {
      listing.Add(name, EntryAttribute(*child) & ~kAttrReadOnly, EntryKind::Settled);
    }
  }
  listed_ = current_;
  return {};
}

DosResult<EntryStatus> MemoryFileSystem::StatusOfEntry(const DirectoryListing& listing,
                                                       std::size_t index) {
  const std::unique_lock lock = Hold();
  if (DosError error = CountAndCheck(FsCall::EntryStatus); error != DosError::None) {
    return {{}, error};
  }
  if (listed_ == nullptr) return {{}, DosError::PathNotFound};
  const std::string name(listing.Name(index));
  const auto found = listed_->children.find(name);
  if (found == listed_->children.end()) return {{}, DosError::FileNotFound};
  const Node& child = *found->second;
  const Node* described = &child;
  EntryStatus status;
  if (child.link_owner && FollowsLinkOf(*child.link_owner, shared_->running_user)) {
    // The running user's link is walked as its target; one that leads nowhere is no file.
    described = ResolveTarget(child).node;
    if (described == nullptr) return {{}, DosError::FileNotFound};
  } else if (child.link_owner) {
    status.unfollowed_link_owner = child.link_owner;
  }
  status.attributes = static_cast<std::uint8_t>(EntryAttribute(*described) |
                                                (IsHiddenName(name) ? kAttrHidden : 0));
  status.stamp = {described->stamp.date, described->stamp.time};
  status.size = described->stamp.size.value_or(described->bytes.size());
  status.modified_seconds = described->stamp.seconds;
  // As IdentifyPath tells it: a node's identity is its address.
  status.identified = true;
  status.inode = reinterpret_cast<std::uintptr_t>(described);
  return {status};
}

}  // namespace velto
