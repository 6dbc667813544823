#include "dosservice/date_time_fields.h"

namespace velto {

std::string TwoDigits(int value) {
  char text[2];
  return {text, PutTwoDigits(text, value)};
}

std::string FormatDate(int month, int day, int year) {
  char text[8];
  return {text, PutDate(text, month, day, year)};
}

std::string FormatTime(int hour, int minute, int second) {
  char text[8];
  return {text, PutTime(text, hour, minute, second)};
}

char* PutTime(char* at, int hour, int minute, int second) {
  at = PutTwoDigits(at, hour);
  *at++ = ':';
  at = PutTwoDigits(at, minute);
  *at++ = ':';
  return PutTwoDigits(at, second);
}

}  // namespace velto
