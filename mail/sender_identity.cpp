// The local system name and the sending date.
#include "mail/sender_identity.h"

#include <cstdio>
#include <cstring>

#include "runtime/runtime.h"

namespace mail {

namespace {

constexpr std::size_t LONGEST_ZONE_NAME = 26;

bool ends_zone_name(char c) { return c == '\0' || c == ':' || c == '-' || (c >= '0' && c <= '9'); }

} // namespace

// EST5EDT is split into EST, the skipped offset 5 and EDT, and gives EDT; CET-1 has nothing after
// its offset and gives CET. A text that starts with a digit, colon or dash gives GMT.
std::string time_zone_name(const char *tz) {
    if (tz == nullptr || ends_zone_name(*tz))
        return "GMT";
    const char *end = tz;
    while (!ends_zone_name(*end))
        ++end;
    std::string standard(tz, end);
    const char *saving = end;
    if (*saving == '-')
        ++saving;
    while ((*saving >= '0' && *saving <= '9') || *saving == ':')
        ++saving;
    std::string name = *saving != '\0' && standard != saving ? std::string(saving) : standard;
    return name.substr(0, LONGEST_ZONE_NAME);
}

const std::string &sending_date() {
    static std::string date;
    if (date.empty()) {
        rt::time_type now = rt::time(nullptr);
        std::string text = rt::ctime(&now);   // "DDD MMM dd hh:mm:ss yyyy\n"
        // Thu Jul 20 12:34:56 1989 is cut after 12:34, and position 19 picks up the space and the
        // year, so the seconds and the newline drop out.
        date = text.substr(0, 16) + " " + time_zone_name(rt::getenv("TZ")) + text.substr(19, 5);
    }
    return date;
}

const std::string &local_system_name() {
    static std::string name;
    static bool known = false;
    if (!known) {
        rt::utsname record{};
        rt::uname(&record);
        // The length is bounded because the field may lack a closing null.
        name.assign(record.nodename, strnlen(record.nodename, sizeof record.nodename));
        name = name.substr(0, 6);
        known = true;
    }
    return name;
}

} // namespace mail
