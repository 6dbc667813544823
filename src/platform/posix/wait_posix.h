#pragma once
// Waits on outside input that may never come (a fifo without a writer, a pipe or terminal
// that is not drained), so that a break or a termination signal still ends the run.

#include "platform/dos_types.h"

namespace velto::posix {

// Waits until descriptor `fd` is ready for `events` (POLLIN, POLLOUT), hung up or in error,
// asking the wait check of `waits` about four times a second and after every signal. The call
// that follows tells which it was. False when the wait check ended the wait (WaitEnded).
bool AwaitReady(int fd, short events, const WaitCheckHolder& waits);

// A quarter of a second's sleep, then the wait check: false when it ended the wait.
bool PauseWhileWaiting(const WaitCheckHolder& waits);

}  // namespace velto::posix
