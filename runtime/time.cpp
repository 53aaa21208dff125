// The clock and time conversion.  The DOS clock is read as universal time;
// TZ (name, optional '-', hours, optional ':' minutes, optional saving-time
// name, e.g. EST5EDT) shifts it for local display.  Where the image has a
// universal clock besides the local one (the host), a TZ that shifts asks
// for it, so that local display is not shifted twice.
#include <cstdio>
#include <string>

#include "runtime/dos.h"
#include "runtime/dos_time.h"
#include "runtime/startup.h"
#include "runtime/sysinfo.h"

namespace rt {

namespace {

struct time_zone {
    unsigned generation = ~0u;
    long offset = 0;        // seconds subtracted from the clock
    bool daylight = false;
};

bool ends_zone_name(char c) { return c == '\0' || c == ':' || c == '-' || (c >= '0' && c <= '9'); }

long read_number(const char *&at) {
    long value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        if (value < 1000000)
            value = value * 10 + (*at - '0');
    return value;
}

time_zone parse_time_zone(const char *text) {
    time_zone zone;
    if (text == nullptr)
        return zone;
    const char *at = text;
    while (!ends_zone_name(*at))
        ++at;
    std::string standard(text, at);
    bool west_negated = *at == '-';
    if (west_negated)
        ++at;
    long hours = read_number(at);
    long minutes = 0;
    if (*at == ':') {
        ++at;
        minutes = read_number(at);
    }
    zone.offset = hours * 3600 + minutes * 60;
    if (west_negated)
        zone.offset = -zone.offset;
    zone.daylight = *at != '\0' && standard != at;
    return zone;
}

const time_zone &current_zone() {
    static time_zone zone;
    if (zone.generation != dos::image_generation()) {
        zone = parse_time_zone(rt::getenv("TZ"));
        zone.generation = dos::image_generation();
    }
    return zone;
}

tm to_record(const calendar::broken_down &b, bool daylight) {
    return tm{b.second, b.minute, b.hour, b.day, b.month - 1, b.year - 1900, b.day_of_week, b.day_of_year,
              daylight ? 1 : 0};
}

// Saving time: May to September; April from its first Sunday at 2:00;
// October until its last Sunday at 2:00.
bool in_saving_period(const calendar::broken_down &b) {
    if (b.month >= 5 && b.month <= 9)
        return true;
    if (b.month == 4) {
        int first_weekday = ((b.day_of_week - (b.day - 1)) % 7 + 7) % 7;
        int first_sunday = 1 + (7 - first_weekday) % 7;
        return b.day > first_sunday || (b.day == first_sunday && b.hour >= 2);
    }
    if (b.month == 10) {
        int last_weekday = (b.day_of_week + (31 - b.day)) % 7;
        int last_sunday = 31 - last_weekday;
        return b.day < last_sunday || (b.day == last_sunday && b.hour < 2);
    }
    return false;
}

tm broken_record;
char text_buffer[64];   // room for any field values, not only the usual 26 bytes

} // namespace

time_type time(time_type *place) {
    dos::clock_reading now;
    const time_zone &zone = current_zone();
    dos::image().read_clock(&now, zone.offset != 0 || zone.daylight);
    time_type seconds = calendar::seconds_from_fields(now.year, now.month, now.day, now.hour, now.minute, now.second);
    if (place)
        *place = seconds;
    return seconds;
}

tm *gmtime(const time_type *seconds) {
    broken_record = to_record(calendar::break_down(*seconds), false);
    return &broken_record;
}

tm *localtime(const time_type *seconds) {
    const time_zone &zone = current_zone();
    long long local = static_cast<long long>(*seconds) - zone.offset;
    calendar::broken_down b = calendar::break_down(local);
    bool daylight = zone.daylight && in_saving_period(b);
    if (daylight)
        b = calendar::break_down(local + 3600);
    broken_record = to_record(b, daylight);
    return &broken_record;
}

char *asctime(const tm *record) {
    static const char days[] = "SunMonTueWedThuFriSat???";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec???";
    int day = record->tm_wday >= 0 && record->tm_wday <= 6 ? record->tm_wday : 7;
    int month = record->tm_mon >= 0 && record->tm_mon <= 11 ? record->tm_mon : 12;
    std::snprintf(text_buffer, sizeof text_buffer, "%.3s %.3s %2d %02d:%02d:%02d %4lld\n", days + 3 * day,
                  months + 3 * month, record->tm_mday, record->tm_hour, record->tm_min, record->tm_sec,
                  1900LL + record->tm_year);
    return text_buffer;
}

char *ctime(const time_type *seconds) { return asctime(localtime(seconds)); }

} // namespace rt
