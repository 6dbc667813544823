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

// Glob match, both sides already in capitals.
bool Glob(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (Glob(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern.front() != '?' && pattern.front() != name.front()) return false;
  return Glob(pattern.substr(1), name.substr(1));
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

std::string NameAsGiven(std::string_view name) {
  std::string given;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    given += (byte < 32 || byte == 127) ? '?' : AsciiUpper(c);
  }
  return given;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  const std::string upper_pattern = NameAsGiven(pattern);
  const std::string upper_name = NameAsGiven(name);
  if (Glob(upper_pattern, upper_name)) return true;
  const std::string_view p = upper_pattern;
  return p.size() >= 2 && p.substr(p.size() - 2) == ".*" &&
         upper_name.find('.') == std::string::npos && Glob(p.substr(0, p.size() - 2), upper_name);
}

}  // namespace velto
