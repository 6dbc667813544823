#pragma once
// Dates and times as eight characters, MM/DD/YY and HH:MM:SS.

#include <string>

namespace velto {

// Two characters for the value: 48 + v/10 and 48 + v%10 with v its low 8 bits, so tens above
// 9 run on past the digits (100 gives ":0", 175 gives "A5").
std::string TwoDigits(int value);

// Month, slash, day, slash, and the year's last two digits (a year below 1900 as it is).
std::string FormatDate(int month, int day, int year);

// Hour, colon, minute, colon, second.
std::string FormatTime(int hour, int minute, int second);

// The same texts written from `at` on (2, 8 and 8 characters), for a caller that makes a line
// of many fields at once; the end of what was written.
char* PutTwoDigits(char* at, int value);
char* PutDate(char* at, int month, int day, int year);
char* PutTime(char* at, int hour, int minute, int second);

}  // namespace velto
