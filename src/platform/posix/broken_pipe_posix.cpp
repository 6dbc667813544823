#include "platform/posix/broken_pipe_posix.h"

#include <signal.h>

namespace velto {

IgnoredBrokenPipe::IgnoredBrokenPipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  saved_ = sigaction(SIGPIPE, &ignore, &previous) == 0;
  previous_ = previous.sa_handler;
}

IgnoredBrokenPipe::~IgnoredBrokenPipe() {
  if (!saved_) return;
  struct sigaction restore {};
  restore.sa_handler = previous_;
  sigemptyset(&restore.sa_mask);
  sigaction(SIGPIPE, &restore, nullptr);
}

}  // namespace velto
