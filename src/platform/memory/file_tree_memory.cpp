#include "platform/memory/file_tree_memory.h"

#include <vector>

#include "platform/dos_names.h"
#include "platform/dos_path.h"

namespace velto {

MemoryNode* LookUp(const MemoryNode& dir, const std::string& name, std::string* several) {
  if (auto exact = dir.children.find(name); exact != dir.children.end()) {
    return exact->second.get();
  }
  std::vector<std::string> candidates;
  for (const auto& [child_name, child] : dir.children) {
    if (EqualIgnoringAsciiCase(child_name, name)) candidates.push_back(child_name);
  }
  const SpellingChoice choice = ChooseSpelling(name, candidates);
  if (!choice.several.empty() && several != nullptr) {
    *several = SeveralSpellingsReason("", name, choice);
  }
  if (choice.chosen.empty()) return nullptr;
  return dir.children.find(std::string(choice.chosen))->second.get();
}

std::uint8_t EntryAttribute(const MemoryNode& node) {
  std::uint8_t attribute = node.stamp.attribute;
  if (node.kind == NodeKind::Directory) attribute |= kAttrDirectory;
  if (node.kind == NodeKind::Device) attribute |= kAttrSystem;
  if (IsHiddenName(node.name)) attribute |= kAttrHidden;
  return attribute;
}

}  // namespace velto
