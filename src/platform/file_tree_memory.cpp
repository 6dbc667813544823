#include "platform/file_tree_memory.h"

namespace velto {

std::string_view StripDrive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  return path;
}

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path) {
    if (!IsSeparator(c)) {
      name += c;
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

MemoryNode* LookUp(const MemoryNode& dir, const std::string& name) {
  if (auto exact = dir.children.find(name); exact != dir.children.end()) {
    return exact->second.get();
  }
  for (const auto& [child_name, child] : dir.children) {
    if (EqualIgnoringCase(child_name, name)) return child.get();
  }
  return nullptr;
}

std::uint8_t EntryAttribute(const MemoryNode& node) {
  std::uint8_t attribute = node.stamp.attribute;
  if (node.kind == NodeKind::Directory) attribute |= kAttrDirectory;
  if (node.kind == NodeKind::Device) attribute |= kAttrSystem;
  if (!node.name.empty() && node.name.front() == '.') attribute |= kAttrHidden;
  return attribute;
}

}  // namespace velto
