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

// The same texts appended to `out`, for a caller that makes a line of many fields at once.
void AppendTwoDigits(std::string& out, int value);
void AppendDate(std::string& out, int month, int day, int year);
void AppendTime(std::string& out, int hour, int minute, int second);

}  // namespace velto
