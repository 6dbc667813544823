#include "driver/run_check.h"

#include "dosservice/run_stop.h"

namespace velto {

void RunCheck::ActOnRequests() {
  KeyRequests& requests = console_.Requests();
  // Cleared before the flags are read: a key noted meanwhile sets it again.
  requests.pending = 0;
  // Keys typed, a stop, a continue or a resize: the keys may set the echo and pause requests.
  screen_.ServeTerminal();
  if (requests.echo_key != 0) {
    requests.echo_key = 0;
    screen_.TogglePrinterEcho();
  }
  if (requests.pause_key != 0) {
    requests.pause_key = 0;
    Pause();
  }
  StopOnBreakOrSignal(requests);
}

void StopOnBreakOrSignal(KeyRequests& requests) {
  if (requests.break_key != 0) {
    requests.break_key = 0;
    throw RunStop{StopKind::Break, RunError{}, 0};
  }
  if (requests.terminate != 0) {
    const int signal = requests.terminate;
    requests.terminate = 0;
    throw RunStop{StopKind::Signal, RunError{}, signal};
  }
}

void RunCheck::Pause() {
  screen_.Sync();
  // The break ends the hold (the wait clears its flag); so does any key, which is dropped.
  screen_.WaitForKey();
}

}  // namespace velto
