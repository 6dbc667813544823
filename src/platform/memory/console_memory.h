#pragma once
// A console for the unit tests: its facts are plain data, everything written is kept, the key
// requests are set by the test, typed keys and the answers of the key wait come from queues,
// and job control's stops are counted.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/console.h"

namespace velto {

// The facts the console answers; a test changes them before the run.
struct ConsoleFacts {
  bool standard_output_is_console = true;
  bool standard_input_is_console = true;
  bool has_terminal = true;
  TerminalSize terminal_size{80, 25};
  ScreenText terminal_text = ScreenText::Cp437Glyphs;
};

class MemoryConsole : public Console {
 public:
  ConsoleFacts facts;

  // --- Set-up. ---
  // Queues the answer of a later WaitForKey; with the queue empty the wait answers Gone.
  void QueueKey(KeyWait answer) { keys_.push_back(answer); }
  // Keys typed on the terminal: noted as the keys' signal would, read at the next take.
  void Type(std::string_view bytes);
  // A request, noted as a signal handler or the key reader would.
  void Note(Request request) { requests_.Note(request); }
  void NoteTermination(int signal_number) { requests_.NoteTermination(signal_number); }
  // Runs the action (which notes requests) when RequestsPending() is asked for the nth time:
  // the nth statement check.
  void OnRequestsCheck(std::uint64_t nth, std::function<void()> action);

  // --- What was done. ---
  const std::string& StandardOutput() const { return standard_output_; }
  const std::string& StandardError() const { return standard_error_; }
  const std::string& Terminal() const { return terminal_; }
  int HookInstalls() const { return hook_installs_; }
  int HookRemovals() const { return hook_removals_; }
  bool HookInPlace() const { return hook_in_place_; }
  int Flushes() const { return flushes_; }
  int KeyWaits() const { return key_waits_; }
  int Suspends() const { return suspends_; }
  int Resumes() const { return resumes_; }

  // --- Console. ---
  bool StandardOutputIsConsole() override { return facts.standard_output_is_console; }
  bool StandardInputIsConsole() override { return facts.standard_input_is_console; }
  void WriteStandardOutput(std::string_view bytes) override { standard_output_ += bytes; }
  void WriteStandardError(std::string_view bytes) override { standard_error_ += bytes; }
  bool HasTerminal() override { return facts.has_terminal; }
  TerminalSize GetTerminalSize() override;
  void WriteTerminal(std::string_view bytes) override { terminal_ += bytes; }
  ScreenText TextOfTerminal() override { return facts.terminal_text; }
  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;
  bool RequestsPending() override;
  KeyRequests TakeRequests(RequestSet kinds) override;
  void Suspend() override { ++suspends_; }
  void Resume() override { ++resumes_; }
  void FlushKeyboard() override { ++flushes_; }
  KeyWait WaitForKey() override;

 private:
  RequestFlags requests_;
  std::deque<KeyWait> keys_;
  std::string typed_;
  std::string standard_output_;
  std::string standard_error_;
  std::string terminal_;
  int hook_installs_ = 0;
  int hook_removals_ = 0;
  bool hook_in_place_ = false;
  int flushes_ = 0;
  int key_waits_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
  std::uint64_t requests_checks_ = 0;
  std::uint64_t action_at_ = 0;
  std::function<void()> action_;
};

}  // namespace velto
