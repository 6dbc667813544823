#pragma once
// The statement check of a run: notes the statement at hand and acts on the console-control
// keys the keyboard hook has noted.

#include <functional>
#include <utility>

#include "dosservice/statement.h"
#include "driver/console_screen.h"
#include "platform/console.h"

namespace velto {

// Throws the stop for a pending break, then for a pending termination signal; the other
// requests are left for the next statement. Each is taken alone: a termination behind a break
// stays noted, and ends the key prompt.
void StopOnBreakOrSignal(Console& console);

class RunCheck : public StatementCheck {
 public:
  RunCheck(Console& console, ConsoleScreen& screen) : console_(console), screen_(screen) {}

  // Returns at once when nothing is pending: one flag read, no system call.
  void Before(Statement statement) override {
    current_ = statement;
    if (console_.RequestsPending()) ActOnRequests();
  }

  // The statement being carried out: its label and address go into a failure report.
  Statement Current() const { return current_; }
  // Told true as a pause begins and false as it ends: a board run holds its areas' threads.
  void OnPause(std::function<void(bool)> held) { on_pause_ = std::move(held); }

 private:
  // The terminal's events first (typed keys, job control, a resize), then the printer echo,
  // the pause, and the break (and a termination signal).
  void ActOnRequests();
  // Holds the run until a key; Ctrl+C ends the pause and the run goes on.
  void Pause();

  Console& console_;
  ConsoleScreen& screen_;
  Statement current_ = Statement::SplitCommandLine;
  std::function<void(bool)> on_pause_;
};

}  // namespace velto
