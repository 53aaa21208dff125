// Calendar arithmetic on the proleptic Gregorian calendar.  For the years
// 1980 to 2099 it agrees with the DOS rule of a leap year every fourth year;
// beyond them it stays right (2100 has no 29 February).
#include "runtime/dos_time.h"

namespace rt::calendar {

namespace {

constexpr int days_before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr long long SECONDS_PER_DAY = 86400;

long long floor_divide(long long value, long long divisor) {
    long long quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Leap days in the years before `year` since year 0.
long long leap_days_before(long long year) {
    long long y = year - 1;
    return floor_divide(y, 4) - floor_divide(y, 100) + floor_divide(y, 400);
}

} // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long long days_from_date(int year, int month, int day) {
    if (month < 1 || month > 12)
        month = 1;
    long long days = 365LL * (year - 1970) + leap_days_before(year) - leap_days_before(1970);
    days += days_before_month[month - 1] + day - 1;
    if (month > 2 && is_leap_year(year))
        ++days;
    return days;
}

long long seconds_from_fields(int year, int month, int day, int hour, int minute, int second) {
    return ((days_from_date(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
}

uint32_t seconds_from_dos(uint16_t date, uint16_t time) {
    int year = (date >> 9) + 1980;
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    return static_cast<uint32_t>(
        seconds_from_fields(year, month, day, time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2));
}

broken_down break_down(long long seconds) {
    broken_down result{};
    long long days = floor_divide(seconds, SECONDS_PER_DAY);
    long long of_day = seconds - days * SECONDS_PER_DAY;
    result.hour = static_cast<int>(of_day / 3600);
    result.minute = static_cast<int>(of_day / 60 % 60);
    result.second = static_cast<int>(of_day % 60);
    result.day_of_week = static_cast<int>(((days + 4) % 7 + 7) % 7);   // 1 January 1970 was a Thursday
    // The year: estimate, then correct by the exact start of the year.
    long long year = 1970 + floor_divide(days * 400, 146097);
    while (days_from_date(static_cast<int>(year), 1, 1) > days)
        --year;
    while (days_from_date(static_cast<int>(year + 1), 1, 1) <= days)
        ++year;
    result.year = static_cast<int>(year);
    result.day_of_year = static_cast<int>(days - days_from_date(result.year, 1, 1));
    int month = 12;
    while (month > 1 && days_from_date(result.year, month, 1) > days)
        --month;
    result.month = month;
    result.day = static_cast<int>(days - days_from_date(result.year, month, 1)) + 1;
    return result;
}

} // namespace rt::calendar
