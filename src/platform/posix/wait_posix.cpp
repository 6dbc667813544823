#include "platform/posix/wait_posix.h"

#include <poll.h>

#include <cerrno>

namespace velto::posix {
namespace {

constexpr int kSliceMilliseconds = 250;

}  // namespace

bool AwaitReady(int fd, short events, const WaitCheckHolder& waits) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = poll(&entry, 1, kSliceMilliseconds);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    if (!waits.WhileWaiting()) return false;
  }
}

bool PauseWhileWaiting(const WaitCheckHolder& waits) {
  poll(nullptr, 0, kSliceMilliseconds);
  return waits.WhileWaiting();
}

}  // namespace velto::posix
