#include "dosservice/run_stop.h"

#include <utility>

namespace velto {
namespace {

thread_local std::exception_ptr wait_stop;

}  // namespace

void NoteWaitStop(std::exception_ptr stop) {
  wait_stop = std::move(stop);
}

void RaiseWaitStop() {
  std::exception_ptr stop = std::exchange(wait_stop, nullptr);
  // A wait ended with no stop noted: a wait check of a test's own, which asks for none.
  if (stop == nullptr) throw RunStop{StopKind::Break, RunError{}, 0};
  std::rethrow_exception(stop);
}

}  // namespace velto
