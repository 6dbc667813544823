#include "platform/memory/console_memory.h"

#include <utility>

namespace velto {

void MemoryConsole::OnRequestsCall(std::uint64_t nth, std::function<void(KeyRequests&)> action) {
  action_at_ = nth;
  action_ = std::move(action);
}

TerminalSize MemoryConsole::GetTerminalSize() {
  return facts.has_terminal ? facts.terminal_size : TerminalSize{};
}

void MemoryConsole::InstallKeyboardHook() {
  ++hook_installs_;
  hook_in_place_ = true;
}

void MemoryConsole::RemoveKeyboardHook() {
  ++hook_removals_;
  hook_in_place_ = false;
}

void MemoryConsole::Type(std::string_view bytes) {
  typed_ += bytes;
  requests_.keys_typed = 1;
  requests_.pending = 1;
}

std::string MemoryConsole::ReadTypedKeys() {
  std::string keys;
  keys.swap(typed_);
  return keys;
}

KeyRequests& MemoryConsole::Requests() {
  if (++requests_calls_ == action_at_ && action_) action_(requests_);
  return requests_;
}

KeyWait MemoryConsole::WaitForKey() {
  ++key_waits_;
  if (keys_.empty()) return KeyWait::Gone;
  const KeyWait answer = keys_.front();
  keys_.pop_front();
  return answer;
}

}  // namespace velto
