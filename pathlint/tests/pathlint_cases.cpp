// pathlint run as a program: every verdict, both rule sets, the options and
// the command-line errors.
#include "tests/harness/program_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs pathlint with chosen arguments and states the exit status it must give and, for
// command-line errors, the text on standard error. Each test fills a table through lint or
// usage_error and hands it to harness::expect_cases in one call. The statuses are plain numbers
// that must agree with the verdict enumeration in name_rules.h. Where a name breaks two rules, the
// expected status also fixes which one is found first.
const std::string kUsage = "Usage: pathlint [-dmps] file_name\n";

harness::ProgramCase lint(std::string name, std::vector<std::string> args, int status) {
    harness::ProgramCase c;
    c.name = std::move(name);
    c.program = "pathlint";
    c.args = std::move(args);
    c.expected_status = status;
    return c;
}

// Builds on lint with status 3. The usage text follows the message directly, so each message must
// bring its own newline.
harness::ProgramCase usage_error(std::string name, std::vector<std::string> args, std::string message) {
    harness::ProgramCase c = lint(std::move(name), std::move(args), 3);
    c.expected_stderr = message + kUsage;
    return c;
}

// The parentheses matter: braces would make a two-character string from the list 65, 'a' instead
// of 65 letters.
const std::string k65(65, 'a');
// 64 characters of short components, valid as a path; one more is too long.
const std::string kPath64 = "aaaaaaaaaaa/aaaaaaaaaaa/aaaaaaaaaaa/aaaaaaaaaaa/aaaaaaaaaaa/abcd";

// k65 is also too long as a single component, so status 1 instead of 2 shows that the total length
// is judged first. A colon gets 4 under the POSIX rules but counts as a separator, status 1, under
// -d without -p.
TEST(Pathlint, LengthAndSeparators) {
    const harness::ProgramCase cases[] = {
        lint("64 characters with -p", {"-p", kPath64}, 0),
        lint("65 characters with -p", {"-p", kPath64 + "e"}, 1),
        lint("65 characters POSIX", {k65}, 1),
        lint("65 characters DOS", {"-d", k65}, 1),
        lint("65 characters with -s", {"-s", k65}, 1),
        lint("65 characters DOS with -dps", {"-dps", k65}, 1),
        lint("slash without -p", {"abc/def"}, 1),
        lint("backslash without -p", {"abc\\def"}, 1),
        lint("slash with -p", {"-p", "abc/def"}, 0),
        lint("colon is portable-set check in POSIX mode", {"a:b"}, 4),
        lint("colon without -p in DOS mode", {"-d", "a:b"}, 1),
        lint("drive without -p in DOS mode", {"-d", "c:x"}, 1),
    };
    harness::expect_cases(cases);
}

// The order of discovery decides between two errors. In abcdefghijklm$ the bad character is met
// before the component ends, giving 4; in abcdefghijklm/$ the slash closes a 13-letter component
// first, giving 2. Empty components, and even an empty name, are valid here.
TEST(Pathlint, PosixRules) {
    const harness::ProgramCase cases[] = {
        lint("plain name", {"abc.txt"}, 0),
        lint("12 letters", {"abcdefghijkl"}, 0),
        lint("13 letters", {"abcdefghijklm"}, 2),
        lint("13 letters with -m", {"-m", "abcdefghijklm"}, 0),
        lint("15 letters with -m", {"-m", "abcdefghijklmno"}, 2),
        lint("dollar", {"a$b"}, 4),
        lint("dollar with -s", {"-s", "a$b"}, 0),
        lint("space", {"a b"}, 4),
        lint("byte above 127", {"caf\xe9"}, 4),
        lint("character error found before length error", {"abcdefghijklm$"}, 4),
        lint("length error ends the scan", {"-p", "abcdefghijklm/$"}, 2),
        lint("empty name", {""}, 0),
        lint("only separators", {"-p", "//\\"}, 0),
        lint("empty components skipped", {"-p", "/usr//lib/"}, 0),
        lint("long later component", {"-p", "usr/abcdefghijklm"}, 2),
        lint("dots and dashes", {"-p", "../.a-b_c"}, 0),
        lint("control characters with -s", {"-s", "a\tb\x01"}, 0),
    };
    harness::expect_cases(cases);
}

// Unlike under the POSIX rules, an empty component is an error, so dir/ and dir//file give 2, yet
// up to two leading separators pass. A drive prefix is one letter and a colon: c:a:b gets 4 for
// its second colon, and c: alone gives 2 because no component follows.
TEST(Pathlint, DosRules) {
    const harness::ProgramCase cases[] = {
        lint("8.3 name", {"-d", "README.TXT"}, 0),
        lint("long extension", {"-d", "README.TEXT"}, 2),
        lint("long base name", {"-d", "LONGFILENAME"}, 2),
        lint("two dots", {"-d", "A.B.C"}, 2),
        lint("dot", {"-d", "."}, 2),
        lint("dot dot", {"-d", ".."}, 2),
        lint("empty extension", {"-d", "ABC."}, 0),
        lint("empty base name", {"-d", ".TXT"}, 2),
        lint("empty name", {"-d", ""}, 2),
        lint("space", {"-d", "A B"}, 0),
        lint("tab", {"-d", "A\tB"}, 4),
        lint("tab with -s", {"-ds", "A\tB"}, 0),
        lint("dollar", {"-d", "A$B"}, 0),
        lint("dollar with -s", {"-ds", "A$B"}, 0),
        lint("forbidden characters", {"-d", "A+B"}, 4),
        lint("equals", {"-d", "A=B"}, 4),
        lint("bracket", {"-d", "A[B"}, 4),
        lint("bytes above 127", {"-d", "\x80\xff"}, 0),
        lint("character error found before dot error", {"-d", "A.B.C*"}, 4),
        lint("path with drive", {"-dp", "c:/dir/file.c"}, 0),
        lint("drive without separator", {"-dp", "c:dir"}, 0),
        lint("upper-case drive and backslashes", {"-dp", "C:\\DOS\\COMMAND.COM"}, 0),
        lint("drive alone", {"-dp", "c:"}, 2),
        lint("double separator", {"-dp", "dir//file"}, 2),
        lint("trailing separator", {"-dp", "dir/"}, 2),
        lint("two leading separators", {"-dp", "//dir"}, 0),
        lint("three leading separators", {"-dp", "///dir"}, 2),
        lint("colon after the drive", {"-dp", "c:a:b"}, 4),
        lint("digit is no drive", {"-dp", "1:a"}, 4),
        lint("long later component", {"-dp", "dir/LONGFILENAME"}, 2),
    };
    harness::expect_cases(cases);
}

// A$B would get 4 under the POSIX rules, so status 0 after a lone dash shows that -d was still
// read. An unknown option is quoted from its first unknown letter: -dqz reports -qz.
TEST(Pathlint, CommandLine) {
    const harness::ProgramCase cases[] = {
        lint("double dash ends options", {"--", "-x"}, 0),
        lint("lone dash ignored", {"-", "-d", "A$B"}, 0),
        lint("options in separate arguments", {"-d", "-p", "c:/x"}, 0),
        lint("double dash then DOS rule applies", {"-d", "--", "-x"}, 0),
        usage_error("unknown option alone", {"-x"}, "Unknown option \"-x\"\n"),
        usage_error("unknown letter after known ones", {"-dqz", "a"}, "Unknown option \"-qz\"\n"),
        usage_error("no arguments", {}, "Missing file name argument\n"),
        usage_error("only options", {"-d"}, "Missing file name argument\n"),
        usage_error("only a lone dash", {"-"}, "Missing file name argument\n"),
        usage_error("two file names", {"a", "b"}, "Missing file name argument\n"),
    };
    harness::expect_cases(cases);
}

} // namespace
