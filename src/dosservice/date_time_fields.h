#pragma once
// Dates and times as eight characters, MM/DD/YY and HH:MM:SS.

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto {

// Two characters at `place`: 48 + v/10 and 48 + v%10 with v the value's low 8 bits; the
// place moves on by two.
void TwoDigits(const std::int16_t& value, std::string& text, std::size_t& place);

// Month, slash, day, slash, the year's last two digits into characters 1-8 of the text.
void FormatDate(const std::int16_t& month, const std::int16_t& day, const std::int16_t& year,
                std::string& text);

// Hour, colon, minute, colon, second into characters 1-8 of the text.
void FormatTime(const std::int16_t& hour, const std::int16_t& minute, const std::int16_t& second,
                std::string& text);

}  // namespace velto
