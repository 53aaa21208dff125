// File status, opening and removing files, directories and temporary names
// on the host, in a scratch directory.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "runtime/dos.h"
#include "runtime/dos_simulated.h"
#include "runtime/dos_time.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "scratch_directory.h"

namespace {

// Checks the runtime's file calls against the real host file system. The fixture's scratch
// directory is the current directory, so short names resolve inside it. A typical test makes a
// file with write_file or rt::creat, acts on it through rt, and then looks at the result by a
// second route such as read_file or std::filesystem. Failing calls return -1 or null, and
// rt::error_number has to be read before another rt call can change it. The PathNames and Calendar
// suites need no directory and check results computed from strings and numbers.
class Paths : public ScratchDirectory {};

TEST_F(Paths, StatOfCurrentDirectoryAndRoots) {
    for (const char *path : {".", "c:.", "C:.", "c:/", "/", "sub/", "sub\\", "./sub", ".\\sub/"}) {
        // Repeating this for each path is harmless: create_directory reports no error when the
        // directory is already there.
        std::filesystem::create_directory("sub");
        rt::file_status record;
        ASSERT_EQ(rt::stat(path, &record), 0) << path;
        EXPECT_EQ(record.st_mode & rt::MODE_TYPE_MASK, rt::MODE_DIRECTORY) << path;
        EXPECT_EQ(record.st_size, 0u) << path;
        EXPECT_EQ(record.st_dev, 3) << path;    // C:
        EXPECT_EQ(record.st_nlink, 1) << path;
    }
    EXPECT_EQ(std::filesystem::current_path(), directory) << "the directory test changes back";
}

TEST_F(Paths, StatOfMissingAndWildcardNames) {
    write_file("a.c", "x");
    rt::file_status record;
    for (const char *path : {"*.c", "a.?", "missing", "missing/", "", "d:/x"}) {
        // Cleared for each path, so that a nonzero number must come from this call and not from
        // the path before.
        rt::error_number = 0;
        EXPECT_EQ(rt::stat(path, &record), -1) << path;
        EXPECT_NE(rt::error_number, 0) << path;
    }
    rt::stat("*.c", &record);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    rt::stat("missing", &record);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
}

TEST_F(Paths, StatOfAFileGivesSizeModeAndTimes) {
    write_file("data.txt", "hello");
    rt::file_status record;
    ASSERT_EQ(rt::stat("data.txt", &record), 0);
    EXPECT_EQ(record.st_size, 5u);
    // An ordinary file shows all nine permission bits, execute included.
    EXPECT_EQ(record.st_mode, rt::MODE_REGULAR | 0777);
    EXPECT_EQ(record.st_ino, 3);
    EXPECT_EQ(record.st_mtime, record.st_atime);
    EXPECT_NE(record.st_mtime, 0u);
    // Mixes a drive prefix, the host's forward slashes and one backslash in a single absolute
    // path.
    std::string with_drive = "C:" + directory + "\\data.txt";
    ASSERT_EQ(rt::stat(with_drive.c_str(), &record), 0);
    EXPECT_EQ(record.st_size, 5u);
}

TEST_F(Paths, ReadOnlyHiddenFileHasSetUserAndNoWriteBits) {
    int handle = rt::creat("secret", 0444 | rt::MODE_HIDDEN);
    ASSERT_GE(handle, 0);
    rt::dos::image().close(handle);
    // Only the presence of the attribute counts, not its text. The mode expected below depends on
    // it, so a file system that cannot store it skips the test.
    char value[16];
    if (getxattr("secret", "user.DOSATTRIB", value, sizeof value) < 0)
        GTEST_SKIP() << "no extended attributes on this file system";
    rt::file_status record;
    ASSERT_EQ(rt::stat("secret", &record), 0);
    // 0100000 for a regular file, 04000 (set-user) for hidden, and 0555 for read-only: the write
    // bits are gone while the execute bits stay.
    EXPECT_EQ(record.st_mode, 0104555);
    EXPECT_EQ(rt::unlink("secret"), 0) << "unlink removes a read-only file";
    EXPECT_FALSE(exists("secret"));
}

TEST_F(Paths, CreatTruncatesAndSetsTheAttributesOfAnExistingFile) {
    write_file("old", "contents");
    int handle = rt::creat("old", 0444);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(rt::write(handle, "new", 3), 3) << "the handle stays writable";
    rt::dos::image().close(handle);
    // Without truncation the three new bytes would overwrite only the start of "contents" and
    // leave "newtents".
    EXPECT_EQ(read_file("old"), "new");
    rt::file_status record;
    ASSERT_EQ(rt::stat("old", &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0555);
}

TEST_F(Paths, UnlinkRemovesReadOnlyFile) {
    int handle = rt::creat("ro", 0444);
    ASSERT_GE(handle, 0);
    rt::dos::image().close(handle);
    rt::file_status record;
    ASSERT_EQ(rt::stat("ro", &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0555);
    EXPECT_EQ(rt::unlink("ro"), 0);
    EXPECT_FALSE(exists("ro"));
    EXPECT_EQ(rt::unlink("ro"), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
}

TEST_F(Paths, FstatOfFileAndDevice) {
    write_file("f", "12345678");
    int handle = rt::open("f", rt::OPEN_READ);
    ASSERT_GE(handle, 0);
    // Moves off the start, so that an fstat that finds the size by seeking is caught if it does
    // not seek back.
    ASSERT_EQ(rt::lseek(handle, 3, 0), 3);
    rt::file_status record;
    ASSERT_EQ(rt::fstat(handle, &record), 0);
    EXPECT_EQ(record.st_size, 8u);
    EXPECT_EQ(record.st_mode, 0100777);
    EXPECT_EQ(record.st_dev, 3);
    // Seeking by 0 from the current position (origin 1) moves nothing and returns where the handle
    // stands.
    EXPECT_EQ(rt::lseek(handle, 0, 1), 3) << "fstat keeps the position";
    rt::dos::image().close(handle);

    int device = rt::open("/dev/null", rt::OPEN_WRITE);
    ASSERT_GE(device, 0);
    ASSERT_EQ(rt::fstat(device, &record), 0);
    // 020000 marks a character device. By handle the null device shows its real type, whereas
    // rt::stat by name gives it as a regular file.
    EXPECT_EQ(record.st_mode, 020777);
    EXPECT_EQ(record.st_dev, 0);
    EXPECT_EQ(rt::isatty(device), 0) << "the null device is no terminal";
    rt::dos::image().close(device);
    EXPECT_EQ(rt::fstat(1000, &record), -1);
    EXPECT_EQ(rt::error_number, rt::E_INVALID_HANDLE);
}

// Devices read as files in their status record, and is_device tells them.
TEST_F(Paths, DevicesAndPipesAreDevices) {
    write_file("f", "x");
    // A blocking open of a FIFO waits for the other end, and none exists here, so a call that
    // looked at it that way would hang the test.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("dir");
    for (const char *name : {"/dev/null", "fifo"}) {
        rt::file_status record;
        ASSERT_EQ(rt::stat(name, &record), 0) << name;
        EXPECT_EQ(record.st_mode & rt::MODE_TYPE_MASK, rt::MODE_REGULAR) << name;
        EXPECT_EQ(rt::is_device(name), 1) << name;
    }
    for (const char *name : {"f", "dir", "missing", "/"})
        EXPECT_EQ(rt::is_device(name), 0) << name;
}

TEST_F(Paths, OpenFlags) {
    write_file("f", "abcdef");
    int handle = rt::open("f", rt::OPEN_WRITE | rt::OPEN_APPEND);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(rt::write(handle, "XY", 2), 2);
    rt::dos::image().close(handle);
    EXPECT_EQ(read_file("f"), "abcdefXY") << "append seeks to the end once";

    handle = rt::open("f", rt::OPEN_WRITE | rt::OPEN_TRUNCATE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(rt::write(handle, "z", 1), 1);
    rt::dos::image().close(handle);
    EXPECT_EQ(read_file("f"), "z");

    EXPECT_EQ(rt::open("f", rt::OPEN_WRITE | rt::OPEN_CREATE | rt::OPEN_EXCLUSIVE), -1);
    EXPECT_EQ(rt::error_number, rt::E_EXISTS);
    // The refused exclusive open must leave the existing contents alone.
    EXPECT_EQ(read_file("f"), "z");

    handle = rt::open("new", rt::OPEN_WRITE | rt::OPEN_CREATE | rt::OPEN_EXCLUSIVE, 0644);
    ASSERT_GE(handle, 0);
    rt::dos::image().close(handle);
    EXPECT_TRUE(exists("new"));

    EXPECT_EQ(rt::open("absent", rt::OPEN_READ), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
}

TEST_F(Paths, ReadAndWriteThroughHandles) {
    int handle = rt::creat("rw", 0666);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(rt::write(handle, "hello", 5), 5);
    EXPECT_EQ(rt::lseek(handle, 1, 0), 1);
    // Zero-filled, so that the four bytes read below are followed by a NUL and can be compared as
    // a string.
    char buffer[8] = {};
    // From offset 1 only 4 of the 5 bytes remain. A short count is a success, and the next read
    // returns 0 for the end of the file.
    EXPECT_EQ(rt::read(handle, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "ello");
    EXPECT_EQ(rt::read(handle, buffer, sizeof buffer), 0);
    // A position before the start of the file is refused.
    EXPECT_EQ(rt::lseek(handle, -10, 0), -1);
    rt::dos::image().close(handle);
    EXPECT_EQ(rt::read(handle, buffer, 1), -1);
    EXPECT_EQ(rt::error_number, rt::E_INVALID_HANDLE);
}

// write_all: a large text lands whole; a device with no room is a failure
// with E_NO_SPACE, never a silent short file.
TEST_F(Paths, WriteAllWritesEveryByteOrReportsNoSpace) {
    // Larger than a 16-bit count can hold: 300000 cut to 16 bits would be 37856, which the file
    // size below would reveal.
    std::string text(300000, 'x');
    text.back() = 'y';
    int handle = rt::creat("whole", 0666);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(rt::write_all(handle, text.data(), text.size()));
    EXPECT_TRUE(rt::write_all(handle, "", 0));
    rt::dos::image().close(handle);
    EXPECT_EQ(std::filesystem::file_size("whole"), text.size());

    // This Linux device can be opened for writing, but each write to it fails for lack of space,
    // so no real disk has to be filled.
    int full = rt::open("/dev/full", rt::OPEN_WRITE);
    ASSERT_GE(full, 0);
    EXPECT_FALSE(rt::write_all(full, text.data(), text.size()));
    EXPECT_EQ(rt::error_number, rt::E_NO_SPACE);
    rt::dos::image().close(full);
}

TEST_F(Paths, ChdirWithDrivePrefixes) {
    std::filesystem::create_directories("a/b");
    ASSERT_EQ(rt::chdir("a"), 0);
    EXPECT_EQ(std::filesystem::current_path(), directory + "/a");
    ASSERT_EQ(rt::chdir(("c:" + directory + "\\a\\b").c_str()), 0);
    EXPECT_EQ(std::filesystem::current_path(), directory + "/a/b");
    // A drive-relative path is taken from the drive's root.
    ASSERT_EQ(rt::chdir(("C:" + directory.substr(1)).c_str()), 0);
    EXPECT_EQ(std::filesystem::current_path(), directory);
    EXPECT_EQ(rt::chdir("missing"), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    EXPECT_EQ(rt::chdir("d:/"), -1);
    // Neither failed change may move the current directory.
    EXPECT_EQ(std::filesystem::current_path(), directory);
}

TEST_F(Paths, TempnamNamesAndDirectories) {
    std::filesystem::create_directory("given");
    std::string given = directory + "/given";
    char *first = rt::tempnam(given.c_str(), "pi$$");
    // The trailing slash must not be doubled: the comparison of both names below relies on equal
    // directory parts.
    char *second = rt::tempnam((given + "/").c_str(), "pi$$");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string a = first, b = second;
    // One slash, the four-character prefix, four characters for the process identifier, then a dot
    // and three letters.
    ASSERT_EQ(a.size(), given.size() + 1 + 4 + 4 + 4);
    EXPECT_EQ(a.substr(0, given.size() + 5), given + "/pi$$");
    EXPECT_EQ(a.substr(a.size() - 4, 1), ".");
    EXPECT_EQ(a.substr(0, a.size() - 1), b.substr(0, b.size() - 1)) << "only the last letter differs";
    // Successive calls step the last letter, so a name ending in "a" is followed by one ending in
    // "b", although no file was created.
    EXPECT_EQ(b.back(), a.back() + 1);
    // The caller owns each returned name and releases it with free; the strings above hold copies.
    std::free(first);
    std::free(second);
    // Six prefix characters and four for the process identifier would make ten, more than the
    // eight a DOS name has before its dot.
    EXPECT_EQ(rt::tempnam(nullptr, "sixsix"), nullptr);
}

TEST_F(Paths, TempnamFallsBackToTmpdirRootTmpAndCurrentDirectory) {
    std::filesystem::create_directories("tmpdir");
    std::filesystem::create_directories("root/tmp");
    struct Case {
        std::vector<std::string> environment;
        std::string expected_directory;
    };
    // The cases go down the search order: TMPDIR when it exists, then tmp below ROOTDIR when
    // TMPDIR names a missing directory, then "./" when TMPDIR is unset and ROOTDIR has no tmp
    // below it.
    const Case cases[] = {
        {{"TMPDIR=" + directory + "/tmpdir", "ROOTDIR=" + directory + "/root"}, directory + "/tmpdir/"},
        {{"TMPDIR=" + directory + "/none", "ROOTDIR=" + directory + "/root"}, directory + "/root/tmp/"},
        {{"ROOTDIR=" + directory + "/tmpdir"}, "./"},
    };
    for (const Case &c : cases) {
        rt::dos::simulated_process process;
        process.environment_block = rt::dos::dos_environment_block(c.environment);
        rt::dos::simulated_image image(process);
        // The directory passed in does not exist, so the choice falls to the environment.
        char *name = rt::tempnam((directory + "/none").c_str(), "x");
        ASSERT_NE(name, nullptr);
        std::string text = name;
        std::free(name);
        EXPECT_EQ(text.substr(0, c.expected_directory.size()), c.expected_directory);
        EXPECT_EQ(text.substr(c.expected_directory.size(), 5), "x1A2B") << "prefix and process identifier";
    }
}

// On the host, its own /tmp comes before the current directory, which a
// user may not be able to write.
TEST_F(Paths, TempnamTakesTheHostsTmpBeforeTheCurrentDirectory) {
    const char *tmpdir = std::getenv("TMPDIR");
    // Copied before the environment changes, because the pointer from getenv may not stay valid.
    // Afterwards tmpdir only tells whether the variable was set.
    std::string saved = tmpdir ? tmpdir : "";
    ::unsetenv("TMPDIR");
    ::setenv("ROOTDIR", (directory + "/no-tmp-here").c_str(), 1);
    // Makes the runtime take up the variables just changed; the second call below does the same
    // once they are put back, for the tests that follow.
    rt::dos::refresh_host_environment();
    char *name = rt::tempnam((directory + "/none").c_str(), "x");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name).substr(0, 6), "/tmp/x") << name;
    std::free(name);
    ::unsetenv("ROOTDIR");
    if (tmpdir)
        ::setenv("TMPDIR", saved.c_str(), 1);
    rt::dos::refresh_host_environment();
}

TEST_F(Paths, CreateTemporaryIsExclusiveAndOwnerOnly) {
    // Occupy the next names with a file and a dangling link; the created
    // file must be a fresh one past them.
    char *probe = rt::tempnam(directory.c_str(), "t");
    ASSERT_NE(probe, nullptr);
    // Drops the three letters after the dot, leaving the part that successive names share.
    std::string base = std::string(probe).substr(0, std::strlen(probe) - 3);
    char last = probe[std::strlen(probe) - 1];
    std::free(probe);
    // Builds the name the runtime will try a given number of steps after the probe: if the probe
    // ends in "aac", step 2 ends in "aae".
    auto name_with = [&](int step) {
        std::string name = base;
        name += 'a';
        name += 'a';
        name += static_cast<char>(last + step);
        return name;
    };
    write_file(std::filesystem::path(name_with(1)).filename(), "occupied");
    // The link's target does not exist, so a check that follows links would take this name for
    // free, and a plain create would make the target.
    std::filesystem::create_symlink(directory + "/target", name_with(2));

    char *name = nullptr;
    int handle = rt::create_temporary(directory.c_str(), "t", &name);
    ASSERT_GE(handle, 0);
    ASSERT_NE(name, nullptr);
    // Steps 1 and 2 are taken, so the third name is the first that can be created.
    EXPECT_EQ(std::string(name), name_with(3));
    EXPECT_EQ(read_file(std::filesystem::path(name_with(1)).filename()), "occupied");
    EXPECT_FALSE(exists("target")) << "never created through a link";
    // The host's own stat is used because rt::stat would not show the real owner-only bits.
    struct ::stat status;
    ASSERT_EQ(::stat(name, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600);
    rt::dos::image().close(handle);
    std::free(name);

    EXPECT_EQ(rt::create_temporary(directory.c_str(), "toolong", &name), -1);
    // A failure sets the result to null, so the pointer freed above does not linger in it.
    EXPECT_EQ(name, nullptr);
}

// A leading slash of either kind gives -1, a drive prefix 1 and anything else 0. The base name
// starts after the last slash, backslash or colon, so it is empty when the path ends in a slash.
TEST(PathNames, KindBaseNameAndSwitchCharacter) {
    EXPECT_EQ(rt::path_kind("/etc"), -1);
    EXPECT_EQ(rt::path_kind("\\etc"), -1);
    EXPECT_EQ(rt::path_kind("c:x"), 1);
    EXPECT_EQ(rt::path_kind("x"), 0);
    EXPECT_EQ(rt::path_kind(""), 0);
    EXPECT_STREQ(rt::base_name("c:/usr\\mail/joe"), "joe");
    EXPECT_STREQ(rt::base_name("c:joe"), "joe");
    EXPECT_STREQ(rt::base_name("dir/"), "");
    EXPECT_STREQ(rt::base_name("plain"), "plain");
    EXPECT_EQ(rt::switch_character(), '/');
}

TEST(Calendar, DosDateAndTimeAsSeconds) {
    // Packs the fields as DOS does, with years counted from 1980 and seconds halved. 1990-01-05
    // 03:04:06 gives date 5157 and time 6275. An odd second would be lost, so the cases use even
    // ones.
    auto dos = [](int year, int month, int day, int hour, int minute, int second) {
        uint16_t date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
        uint16_t time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
        return rt::calendar::seconds_from_dos(date, time);
    };
    EXPECT_EQ(dos(1980, 1, 1, 0, 0, 0), 315532800u);
    EXPECT_EQ(dos(1990, 1, 5, 3, 4, 6), 631508646u);
    EXPECT_EQ(dos(2000, 3, 1, 0, 0, 0), 951868800u);
    EXPECT_EQ(dos(2024, 2, 29, 23, 59, 58), 1709251198u);
    EXPECT_EQ(dos(2100, 3, 1, 0, 0, 0), 4107542400u) << "2100 is no leap year";
}

TEST(Calendar, BreakingDownIsTheInverse) {
    // Includes the leap day of 2000, both sides of the end of February 2100, and -1, the last
    // second of 1969, which needs rounding down rather than toward zero.
    for (long long seconds : {0LL, 631508645LL, 951782400LL, 1709251198LL, 4107542399LL, 4107542400LL, -1LL}) {
        rt::calendar::broken_down b = rt::calendar::break_down(seconds);
        EXPECT_EQ(rt::calendar::seconds_from_fields(b.year, b.month, b.day, b.hour, b.minute, b.second), seconds);
    }
    rt::calendar::broken_down b = rt::calendar::break_down(4107542399LL);
    EXPECT_EQ(b.year, 2100);
    EXPECT_EQ(b.month, 2);
    EXPECT_EQ(b.day, 28);
    // Days of the year count from 0: 31 + 28 - 1 = 58.
    EXPECT_EQ(b.day_of_year, 58);
    b = rt::calendar::break_down(631508645LL);
    EXPECT_EQ(b.day_of_week, 5);  // Friday
}

} // namespace
