#pragma once
// SIGPIPE ignored while an object of this class lives: output into a pipe whose reader has
// gone fails as a write (EPIPE) and is handled like any failed write, rather than killing the
// process before its report file is closed.

#include "platform/non_copyable.h"

namespace velto {

class IgnoredBrokenPipe : NonCopyable {
 public:
  IgnoredBrokenPipe();
  // Puts back the disposition the process had.
  ~IgnoredBrokenPipe();

 private:
  void (*previous_)(int) = nullptr;
  bool saved_ = false;
};

}  // namespace velto
