#pragma once
// The field rules of an entry line and the current date and time texts of the report.

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace velto {

// suffix := "p" from hour 12 on, else "a"; an hour greater than 12 loses 12.
void AmPmRule(std::int16_t& hour, std::string& suffix);

// time text := its first 5 characters (HH:MM), the suffix, two blanks.
void TimeField(std::string& time_text, const std::string& suffix);

// The size right-aligned in 10 characters behind a blank; 10 digits fill the field, more
// widen it.
void SizeField(const std::uint64_t& size, std::string& size_text);

// MM-DD-YYYY.
std::string CurrentDateText(const DosDate& date);

// HH:MM:SS rounded to the nearest second; the last half second of the day stays 23:59:59.
std::string CurrentTimeText(const DosTime& time);

}  // namespace velto
