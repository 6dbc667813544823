#include "dosservice/date_time_fields.h"

namespace velto {

std::string TwoDigits(int value) {
  char text[2];
  return {text, PutTwoDigits(text, value)};
}

}  // namespace velto
