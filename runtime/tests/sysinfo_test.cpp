// System identity, the password file under ROOTDIR, and time conversion.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dos_simulated.h"
#include "runtime/sysinfo.h"
#include "scratch_directory.h"

namespace {

using rt::dos::simulated_image;
using rt::dos::simulated_process;

// Only the environment is set; the other fields keep their defaults until the caller changes them.
simulated_process with_environment(std::vector<std::string> strings) {
    simulated_process process;
    process.environment_block = rt::dos::dos_environment_block(strings);
    return process;
}

TEST(SystemIdentity, FieldsFromVersionAndProcessor) {
    rt::utsname record;
    ASSERT_EQ(rt::uname(&record), 0);
    EXPECT_STREQ(record.sysname, "DOS");
    EXPECT_STREQ(record.release, "0");
    EXPECT_STREQ(record.version, "5");
    EXPECT_STREQ(record.machine, "iAPX386");
}

TEST(SystemIdentity, NodeNameSources) {
    struct Case {
        std::optional<std::string> machine;
        std::optional<std::string> label;
        const char *expected;
    };
    // The machine name comes first, then the volume label, then an empty string. The chosen name
    // loses its dot, is lowercased and is cut to 8 characters: "Host.Example" becomes "hostexam",
    // and 15 characters of padded "MYPC" keep four blanks. Bytes outside ASCII pass through
    // unchanged.
    const Case cases[] = {
        {"MYPC           ", std::nullopt, "mypc    "},
        {"Host.Example", "IGNORED", "hostexam"},
        {std::nullopt, "DATA.DSK", "datadsk"},
        {std::nullopt, std::nullopt, ""},
        {"\xC4\x8EPC", std::nullopt, "\xC4\x8Epc"},
    };
    for (const Case &c : cases) {
        simulated_process process = with_environment({});
        process.no_machine_name = !c.machine;
        process.machine_name = c.machine;
        process.volume_label = c.label;
        // The image is built once the process is filled in and ends with the iteration, so uname
        // answers for this case alone.
        simulated_image image(process);
        rt::utsname record;
        rt::uname(&record);
        EXPECT_STREQ(record.nodename, c.expected);
    }
}

class PasswordFile : public ScratchDirectory {
protected:
    void install(const std::string &content) {
        std::filesystem::create_directories(directory + "/etc");
        write_file("etc/passwd", content);
        // ROOTDIR ends in a slash here and has none in MissingFile, so both spellings are used.
        process = with_environment({"ROOTDIR=" + directory + "/"});
        image.emplace(process);
    }
    // Declared before image, so that image is destroyed first, while the process it was built from
    // still exists.
    simulated_process process;
    std::optional<simulated_image> image;
};

TEST_F(PasswordFile, FieldsAgingAndDrivePaths) {
    install("root;;0;0;Super User;c:/;c:/bin/sh.exe\n"
            "joe;secret,aging;100;20;Joe Bloggs;c:/usr/joe;c:/bin/sh\r\n"
            "two;pw\n");
    rt::passwd *joe = rt::getpwnam("joe");
    ASSERT_NE(joe, nullptr);
    EXPECT_STREQ(joe->pw_passwd, "secret");
    // The password field is split at its comma: "secret,aging" gives the password and the age.
    EXPECT_STREQ(joe->pw_age, "aging");
    EXPECT_EQ(joe->pw_uid, 100);
    EXPECT_EQ(joe->pw_gid, 20);
    EXPECT_STREQ(joe->pw_gecos, "Joe Bloggs");
    // Fields are separated by semicolons, so the colon of a drive path stays inside its field.
    EXPECT_STREQ(joe->pw_dir, "c:/usr/joe");
    // The line ends in "\r\n"; the carriage return must not become part of the shell.
    EXPECT_STREQ(joe->pw_shell, "c:/bin/sh");
    EXPECT_STREQ(joe->pw_comment, "");

    rt::passwd *two = rt::getpwnam("two");
    ASSERT_NE(two, nullptr);
    // The line stops after its second field, so the absent texts read as empty strings and the
    // absent numbers as 0.
    EXPECT_STREQ(two->pw_passwd, "pw");
    EXPECT_STREQ(two->pw_age, "");
    EXPECT_EQ(two->pw_uid, 0);
    EXPECT_EQ(two->pw_gid, 0);
    EXPECT_STREQ(two->pw_dir, "");
    EXPECT_STREQ(two->pw_shell, "");

    // "jo" is only the beginning of "joe"; a name must match in full.
    EXPECT_EQ(rt::getpwnam("jo"), nullptr);
    EXPECT_EQ(rt::getpwnam("root")->pw_uid, 0) << "getpwnam starts from the top each time";
}

TEST_F(PasswordFile, EnumerationRewindAndLongLines) {
    std::string long_gecos(300, 'g');
    // The long line carries further separators after its 300 letters, so a reader that cut it into
    // pieces would return additional names. The last record has ids that are not plain small
    // numbers.
    install("a;;1;1\nb;;2;2;" + long_gecos + ";fake;entry\nc;;-3x;70000\n");
    rt::setpwent();
    std::vector<std::string> names;
    while (rt::passwd *record = rt::getpwent())
        names.push_back(record->pw_name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << "a long line is one record";
    // Reading past the end keeps giving null until setpwent rewinds.
    EXPECT_EQ(rt::getpwent(), nullptr);
    rt::setpwent();
    rt::passwd *first = rt::getpwent();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->pw_name, "a");
    rt::passwd *c = rt::getpwnam("c");
    // Reading stops at the '-' of "-3x" before a digit is seen, which leaves 0.
    EXPECT_EQ(c->pw_uid, 0) << "no sign is read";
    // Ids keep their low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(c->pw_gid, 70000 & 0xFFFF);
    EXPECT_EQ(rt::getpwnam("b")->pw_gecos, long_gecos);
}

TEST_F(PasswordFile, MissingFile) {
    // The directory exists but has no etc/passwd; both lookups must then report null, as for a
    // name that is not found.
    process = with_environment({"ROOTDIR=" + directory});
    image.emplace(process);
    EXPECT_EQ(rt::getpwent(), nullptr);
    EXPECT_EQ(rt::getpwnam("root"), nullptr);
}

// The DOS clock at a given date and time.
simulated_process clock_at(rt::dos::clock_reading reading, std::vector<std::string> strings) {
    simulated_process process = with_environment(strings);
    process.clock = reading;
    return process;
}

TEST(Time, ClockAndZones) {
    struct Case {
        std::vector<std::string> environment;
        rt::dos::clock_reading clock;
        const char *expected;
        int daylight;
    };
    // Saving time is judged on standard time. 17:00 in July under EST5EDT is 12:00 standard, shown
    // as 13:00. On 28 October 06:59 is 01:59 standard, still saving, shown as 02:59; a minute
    // later it is 02:00 standard and stays so. EST5EST names the same zone twice, which means no
    // saving time.
    const Case cases[] = {
        {{"TZ=EST5EDT"}, {1990, 7, 1, 17, 0, 0, 0}, "Sun Jul  1 13:00:00 1990\n", 1},
        {{}, {1990, 7, 1, 17, 0, 0, 0}, "Sun Jul  1 17:00:00 1990\n", 0},
        {{"TZ=EST5"}, {1990, 7, 1, 17, 0, 0, 0}, "Sun Jul  1 12:00:00 1990\n", 0},
        {{"TZ=EST5EST"}, {1990, 7, 1, 17, 0, 0, 0}, "Sun Jul  1 12:00:00 1990\n", 0},
        {{"TZ=CET-1"}, {1990, 1, 1, 23, 30, 0, 0}, "Tue Jan  2 00:30:00 1990\n", 0},
        {{"TZ=NST3:30NDT"}, {1990, 12, 1, 12, 0, 0, 0}, "Sat Dec  1 08:30:00 1990\n", 0},
        // April 1990: first Sunday the 1st; October 1990: last Sunday the 28th.
        {{"TZ=EST5EDT"}, {1990, 4, 1, 6, 59, 0, 0}, "Sun Apr  1 01:59:00 1990\n", 0},
        {{"TZ=EST5EDT"}, {1990, 4, 1, 7, 0, 0, 0}, "Sun Apr  1 03:00:00 1990\n", 1},
        {{"TZ=EST5EDT"}, {1990, 10, 28, 6, 59, 0, 0}, "Sun Oct 28 02:59:00 1990\n", 1},
        {{"TZ=EST5EDT"}, {1990, 10, 28, 7, 0, 0, 0}, "Sun Oct 28 02:00:00 1990\n", 0},
        {{"TZ=EST5EDT"}, {2001, 7, 1, 17, 0, 0, 0}, "Sun Jul  1 13:00:00 2001\n", 1},
    };
    for (const Case &c : cases) {
        // The parsed TZ is cached per image generation, so each case needs an image of its own for
        // its zone to take effect.
        simulated_process process = clock_at(c.clock, c.environment);
        simulated_image image(process);
        rt::time_type placed = 0;
        rt::time_type now = rt::time(&placed);
        EXPECT_EQ(now, placed);
        EXPECT_STREQ(rt::ctime(&now), c.expected) << (c.environment.empty() ? "" : c.environment[0]);
        // localtime and gmtime return the same static record, so the field is read at once, before
        // the next call overwrites it.
        EXPECT_EQ(rt::localtime(&now)->tm_isdst, c.daylight) << c.expected;
        EXPECT_EQ(rt::gmtime(&now)->tm_hour, c.clock.hour) << "the clock is universal time";
    }
}

// On the host a TZ that shifts is applied to universal time, once.
TEST(Time, HostClockIsShiftedOnce) {
    // Zones without saving time: the host and the runtime date it differently.
    for (const char *zone : {"EST5", "CET-1", "JST-9", "NST3:30"}) {
        // The zone is set twice: here for the runtime, and in the host's environment for
        // localtime_r.
        simulated_process process = with_environment({std::string("TZ=") + zone});
        simulated_image image(process);
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (int attempt = 0; attempt < 3; ++attempt) {
            time_t now = ::time(nullptr);
            struct ::tm expected;
            localtime_r(&now, &expected);
            rt::time_type seconds = rt::time(nullptr);
            rt::tm *shown = rt::localtime(&seconds);
            if (shown->tm_min != expected.tm_min)
                continue;   // a minute passed between the two readings
            // For EST5 a second shift would put the hour ten behind universal time instead of
            // five.
            EXPECT_EQ(shown->tm_hour, expected.tm_hour) << zone;
            EXPECT_EQ(shown->tm_mday, expected.tm_mday) << zone;
            break;
        }
        ::unsetenv("TZ");
        ::tzset();
    }
}

TEST(Time, AsctimeLayout) {
    rt::tm friday{5, 4, 3, 5, 0, 90, 5, 4, 0};
    EXPECT_STREQ(rt::asctime(&friday), "Fri Jan  5 03:04:05 1990\n");
    friday.tm_year = 101;
    EXPECT_STREQ(rt::asctime(&friday), "Fri Jan  5 03:04:05 2001\n");
    // Weekday 9 and month 12 are out of range and print as question marks; the remaining fields
    // print as given.
    rt::tm odd{0, 0, 0, 10, 12, 100, 9, 0, 0};
    EXPECT_STREQ(rt::asctime(&odd), "??? ??? 10 00:00:00 2000\n");
    // The result has 31 characters and a terminator, more than the customary 26-byte buffer holds.
    rt::tm huge{99, 99, 99, 99, -1, 2000000000, -1, 0, 0};
    EXPECT_STREQ(rt::asctime(&huge), "??? ??? 99 99:99:99 2000001900\n") << "no overflow for wild values";
}

TEST(Time, GmtimeFields) {
    rt::time_type seconds = 631508645;  // Friday 5 January 1990, 03:04:05
    rt::tm *t = rt::gmtime(&seconds);
    EXPECT_EQ(t->tm_year, 90);
    EXPECT_EQ(t->tm_mon, 0);
    EXPECT_EQ(t->tm_mday, 5);
    EXPECT_EQ(t->tm_wday, 5);
    // Days of the year count from 0, so 5 January is 4.
    EXPECT_EQ(t->tm_yday, 4);
    EXPECT_EQ(t->tm_isdst, 0);
    // 2100 is not a leap year, so 1 March follows 28 February; a plain every-fourth-year rule
    // would give 29 February. The value also exceeds a signed 32-bit integer.
    seconds = 4107542400;   // 1 March 2100
    t = rt::gmtime(&seconds);
    EXPECT_EQ(t->tm_mon, 2);
    EXPECT_EQ(t->tm_mday, 1);
}

} // namespace
