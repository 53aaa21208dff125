// The host image's system services: a fixed DOS 5.0 on a 386-class
// processor, the host's local time as the DOS clock, the host name as the
// network machine name.
#include "runtime/dos_host.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace rt::dos::host {

namespace {

void version(int *major, int *minor) {
    *major = 5;
    *minor = 0;
}

void read_clock(clock_reading *reading, bool universal) {
    time_t now = ::time(nullptr);
    struct tm local;
    if (universal)
        gmtime_r(&now, &local);
    else
        localtime_r(&now, &local);
    reading->year = local.tm_year + 1900;
    reading->month = local.tm_mon + 1;
    reading->day = local.tm_mday;
    reading->hour = local.tm_hour;
    reading->minute = local.tm_min;
    reading->second = local.tm_sec;
    reading->day_of_week = local.tm_wday;
}

long machine_name(char *result, std::size_t size) {
    char name[256];
    if (::gethostname(name, sizeof name) != 0 || name[0] == '\0')
        return -1;
    name[sizeof name - 1] = '\0';
    std::snprintf(result, size, "%s", name);
    return 0;
}

int processor_class() { return 386; }
char switch_character() { return '/'; }
char path_list_separator() { return ':'; }
const char *default_path() { return "/bin:/usr/bin"; }

} // namespace

void install_system_services(services &table) {
    table.version = version;
    table.read_clock = read_clock;
    table.machine_name = machine_name;
    table.processor_class = processor_class;
    table.switch_character = switch_character;
    table.path_list_separator = path_list_separator;
    table.default_path = default_path;
}

} // namespace rt::dos::host
