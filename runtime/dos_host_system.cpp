// The host image's system services: a fixed DOS 5.0 on a 386-class
// processor, the host's local time as the DOS clock, the host name as the
// network machine name, the host's places for mail and temporary files.
#include "runtime/dos_host.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::dos::host {

namespace {

// Answers the system questions of the DOS service table: constants for the version, the processor
// and the separators, and host calls made afresh each time for the clock, the machine name and the
// places. The functions are private to the file; install_system_services puts their addresses into
// a table, through which callers reach them.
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
    // struct tm counts years from 1900 and months from 0: 95 and 0 become 1995 and month 1.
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
    // gethostname may leave a name it had to cut without a NUL, and the copy below reads up to
    // one.
    name[sizeof name - 1] = '\0';
    std::snprintf(result, size, "%s", name);
    return 0;
}

int processor_class() { return 386; }
char switch_character() { return '/'; }
char path_list_separator() { return ':'; }
const char *default_path() { return "/bin:/usr/bin"; }

bool is_directory(const char *path) {
    struct ::stat status;
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_program(const char *path) {
    struct ::stat status;
    // Directories usually pass the X_OK test too, so the regular file test has to come first.
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode) && ::access(path, X_OK) == 0;
}

// A place is named only while it exists on the host; the text is a literal, which callers must not
// free.
const char *host_place_path(host_place which) {
    switch (which) {
    case host_place::mail_spool: return is_directory("/var/mail") ? "/var/mail" : nullptr;
    case host_place::mail_transport: return is_program("/usr/sbin/sendmail") ? "/usr/sbin/sendmail" : nullptr;
    case host_place::temporary_files: return is_directory("/tmp") ? "/tmp" : nullptr;
    }
    return nullptr;
}

} // namespace

void install_system_services(services &table) {
    table.version = version;
    table.read_clock = read_clock;
    table.machine_name = machine_name;
    table.processor_class = processor_class;
    table.switch_character = switch_character;
    table.host_place_path = host_place_path;
    table.path_list_separator = path_list_separator;
    table.default_path = default_path;
}

} // namespace rt::dos::host
