// System and user identity, the processor, and time.
#pragma once

namespace rt {

struct utsname {
    char sysname[9];
    char nodename[9];
    char release[9];
    char version[9];
    char machine[9];
};
int uname(utsname *record);

struct passwd {
    char *pw_name;
    char *pw_passwd;
    int pw_uid;
    int pw_gid;
    char *pw_age;
    char *pw_comment;
    char *pw_gecos;     // full name
    char *pw_dir;
    char *pw_shell;
};
passwd *getpwnam(const char *name);
passwd *getpwent();
void setpwent();   // the next getpwent starts at the first line again

// Whether the processor and the host let a program use the 256-bit vector
// instructions (AVX2), found once at start-up.
bool has_avx2();

// Seconds since 1970, the clock read as universal time.
using time_type = long;

struct tm {
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};

time_type time(time_type *place);
tm *localtime(const time_type *seconds);
tm *gmtime(const time_type *seconds);
char *asctime(const tm *record);
char *ctime(const time_type *seconds);

} // namespace rt
