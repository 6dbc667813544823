#include "platform/memory/console_memory.h"

#include <utility>

namespace velto {

void MemoryConsole::OnRequestsCheck(std::uint64_t nth, std::function<void()> action) {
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
  requests_.Note(Request::KeysTyped);
}

bool MemoryConsole::RequestsPending() {
  if (++requests_checks_ == action_at_ && action_) action_();
  return requests_.Pending();
}

KeyRequests MemoryConsole::TakeRequests(RequestSet kinds) {
  if (requests_.Take(Request::KeysTyped).Has(Request::KeysTyped)) {
    NoteControlKeys(typed_, requests_);
    typed_.clear();
  }
  return requests_.Take(kinds);
}

KeyWait MemoryConsole::WaitForKey() {
  ++key_waits_;
  if (keys_.empty()) return KeyWait::Gone;
  const KeyWait answer = keys_.front();
  keys_.pop_front();
  return answer;
}

}  // namespace velto
