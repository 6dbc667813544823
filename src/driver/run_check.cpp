#include "driver/run_check.h"

#include "dosservice/run_stop.h"

namespace velto {

void RunCheck::ActOnRequests() {
  // A stop, a continue or a resize; the keys typed become the echo and pause requests.
  screen_.ServeTerminal();
  const KeyRequests keys = console_.TakeRequests(Request::Echo | Request::Pause);
  if (keys.Has(Request::Echo)) screen_.TogglePrinterEcho();
  if (keys.Has(Request::Pause)) Pause();
  StopOnBreakOrSignal(console_);
}

void StopOnBreakOrSignal(Console& console) {
  if (console.TakeRequests(Request::Break).Has(Request::Break)) {
    throw RunStop{StopKind::Break, RunError{}, 0};
  }
  const KeyRequests ending = console.TakeRequests(Request::Terminate);
  if (ending.Has(Request::Terminate))
    throw RunStop{StopKind::Signal, RunError{}, ending.terminate_signal};
}

void RunCheck::Pause() {
  screen_.Sync();
  if (on_pause_) on_pause_(true);
  // The break ends the hold (the wait clears its flag); so does any key, which is dropped.
  try {
    screen_.WaitForKey();
  } catch (...) {
    if (on_pause_) on_pause_(false);
    throw;
  }
  if (on_pause_) on_pause_(false);
}

}  // namespace velto
