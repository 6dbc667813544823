#include <cstdlib>

#include "platform/dos_types.h"

namespace velto {

void CriticalErrorSink::RaiseCritical(const CriticalFault& fault) const {
  if (handler_ != nullptr) handler_->OnCriticalError(fault);
  std::abort();  // no handler in place: nothing may go on after a device failure
}

}  // namespace velto
