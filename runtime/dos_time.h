// Calendar arithmetic shared by file status and time: DOS date and time
// words as seconds since 1970 (the DOS local time counted as universal
// time), and seconds broken down into a calendar date.
#pragma once

#include <cstdint>

namespace rt::calendar {

// Days from 1 January 1970 to the given date (month 1 to 12); Gregorian
// leap years, so 2100 is not one.
long long days_from_date(int year, int month, int day);

long long seconds_from_fields(int year, int month, int day, int hour, int minute, int second);
uint32_t seconds_from_dos(uint16_t date, uint16_t time);

struct broken_down {
    int year, month, day;       // month 1 to 12
    int hour, minute, second;
    int day_of_week;            // 0 for Sunday
    int day_of_year;            // 0 for 1 January
};
broken_down break_down(long long seconds);

bool is_leap_year(int year);

} // namespace rt::calendar
