// resym run as a program on executables and map files made by the tests:
// the appended block byte for byte, the name rule, the header checks,
// every message and exit status.
#include "tests/harness/program_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resym/tests/block_bytes.h"

namespace {

using namespace resym_test;

// A literal of its own, not tied to kMapFormatError: a change of the program's wording has to be
// made here too.
const std::string kFormatError = "resym: map file format error\n";

// One page of 100 bytes: an image, and the file, of 100 bytes.
const std::string kExe = executable(1, 100, 100);
// Ends with the empty line that closes the section, as kLines does, so the two can be joined in
// either order and both stay well formed.
const std::string kPublics = kPublicsTitle + "\n" +
                             " 0000:0000  Abs  __acrtused\n"
                             " 0001:0010       _main\n"
                             "\n";
const std::string kPublicRecords = public_record("__acrtused", 0, 0, true) + public_record("_main", 1, 0x10);
const std::string kLines = "Line numbers for prog.obj(prog.c) segment _TEXT\n\n"
                           "     3 0001:0010     4 0001:0013     5 0001:001C\n"
                           "\n";
const std::string kLineRecords = line_record(3, 1, 0x10) + line_record(4, 1, 0x13) + line_record(5, 1, 0x1C);

harness::FileSpec file(std::string path, std::string content) {
    return {.path = std::move(path), .content = std::move(content), .mode = 0644, .is_directory = false};
}

// resym run on `exe_name` holding `exe` with `map_name` holding `map`.
harness::ProgramCase run(std::string name, std::vector<std::string> args, std::string exe_name, std::string exe,
                         std::string map_name, std::string map) {
    harness::ProgramCase c;
    c.name = std::move(name);
    c.program = "resym";
    c.args = std::move(args);
    // The executable has to come first: appends and refuses take files[0] as the file to check. An
    // empty map_name leaves the map out.
    c.files = {file(exe_name, exe)};
    if (!map_name.empty()) c.files.push_back(file(map_name, std::move(map)));
    return c;
}

// A run that appends `block` and exits with `status` after `errors`.
harness::ProgramCase appends(harness::ProgramCase c, const std::string &block, int status, std::string errors = "") {
    // The expected content starts with the original bytes, so damage to the image shows up as well
    // as a wrong block.
    c.expected_files = {file(c.files[0].path, c.files[0].content + block)};
    c.expected_status = status;
    c.expected_stderr = std::move(errors);
    return c;
}

// A run that leaves the executable as it was and fails with `errors`.
harness::ProgramCase refuses(harness::ProgramCase c, std::string errors) {
    // Only the first file is expected unchanged; where a case passes the map first, that is the
    // map.
    if (!c.files.empty()) c.expected_files = {c.files[0]};
    c.expected_status = 1;
    c.expected_stderr = std::move(errors);
    return c;
}

// Same order as the program builds it: header, module record, fixed record, map records, end
// record. With module "prog" and kPublicRecords that is 16 + 6 + 3 + 27 + 1 = 53 bytes.
std::string block(std::uint32_t image_length, const std::string &module, const std::string &records) {
    return block_header(image_length) + module_records(module) + records + kEndRecord;
}

// The executables vary how the header states the length. A page is 512 bytes: two pages with 0 in
// the last mean a full last page, 1024 bytes; three pages with 100 mean 2 * 512 + 100 = 1124. A
// wrong result would have the file refused as not stripped. The module name loses its directories
// and only its last extension, so sub/dir/app.v2.exe gives app.v2.
TEST(Resym, AppendsTheBlock) {
    const harness::ProgramCase cases[] = {
        appends(run("publics only", {"prog.exe"}, "prog.exe", kExe, "prog.map", kPublics),
                block(100, "prog", kPublicRecords), 0),
        appends(run("publics then line numbers", {"prog.exe"}, "prog.exe", kExe, "prog.map", kPublics + kLines),
                block(100, "prog", kPublicRecords + kLineRecords), 0),
        appends(run("line numbers then publics", {"prog.exe"}, "prog.exe", kExe, "prog.map", kLines + kPublics),
                block(100, "prog", kLineRecords + kPublicRecords), 0),
        appends(run("map written on DOS", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                    "  Address         Publics by Value\r\n\r\n 0001:0010       _main\r\n\r\n"),
                block(100, "prog", public_record("_main", 1, 0x10)), 0),
        appends(run("full last page", {"prog.exe"}, "prog.exe", executable(2, 0, 1024), "prog.map", kPublics),
                block(1024, "prog", kPublicRecords), 0),
        appends(run("partial last page", {"prog.exe"}, "prog.exe", executable(3, 100, 1124), "prog.map", kPublics),
                block(1124, "prog", kPublicRecords), 0),
        appends(run("header only", {"tiny.exe"}, "tiny.exe", executable(1, 28, 28), "tiny.map", kPublics),
                block(28, "tiny", kPublicRecords), 0),
        appends(run("module name from a path", {"sub/dir/app.v2.exe", "maps/app.txt"}, "sub/dir/app.v2.exe", kExe,
                    "maps/app.txt", kPublics),
                block(100, "app.v2", kPublicRecords), 0),
        appends(run("module name from an absolute path", {"{DIR}/Prog.Exe"}, "Prog.Exe", kExe, "Prog.map", kPublics),
                block(100, "Prog", kPublicRecords), 0),
    };
    harness::expect_cases(cases);
}

// With one argument the map name is the executable's with its ending, .EXE in upper or lower case,
// replaced by a lower-case .map. PROG.MAP is therefore not found, which takes a file system that
// tells case apart. With an explicit map name the ending is not checked, so a.bin is accepted.
TEST(Resym, MapFileName) {
    const harness::ProgramCase cases[] = {
        appends(run("PROG.EXE uses PROG.map", {"PROG.EXE"}, "PROG.EXE", kExe, "PROG.map", kPublics),
                block(100, "PROG", kPublicRecords), 0),
        appends(run("prog.Exe uses prog.map", {"prog.Exe"}, "prog.Exe", kExe, "prog.map", kPublics),
                block(100, "prog", kPublicRecords), 0),
        refuses(run("PROG.EXE does not use PROG.MAP", {"PROG.EXE"}, "PROG.EXE", kExe, "PROG.MAP", kPublics),
                "resym: map file not found\n"),
        appends(run("explicit map name", {"a.bin", "symbols"}, "a.bin", kExe, "symbols", kPublics),
                block(100, "a", kPublicRecords), 0),
        refuses(run("prog.com is rejected", {"prog.com"}, "prog.com", kExe, "prog.map", kPublics),
                "resym: name \"prog.com\" must end in .EXE\n"),
        refuses(run("no extension is rejected", {"prog"}, "prog", kExe, "prog.map", kPublics),
                "resym: name \"prog\" must end in .EXE\n"),
        refuses(run("missing map", {"prog.exe"}, "prog.exe", kExe, "", ""), "resym: map file not found\n"),
        refuses(run("missing explicit map", {"prog.exe", "other.map"}, "prog.exe", kExe, "prog.map", kPublics),
                "resym: map file not found\n"),
    };
    harness::expect_cases(cases);
}

// The checks run in a fixed order: the file must open, its header must be valid, its length must
// equal the image length, and only then is the map looked at. The last case shows it with a bad
// header and no map. A length mismatch either way gives the same message: 153 bytes against 100
// with a block appended, 600 against 1024 for the shorter file.
TEST(Resym, ExecutableChecks) {
    std::string appended = kExe + block(100, "prog", kPublicRecords);
    // Built by hand, since refuses would expect files[0] unchanged and say nothing of gone.exe.
    // gone.map exists, so the missing executable is the sole cause of failure.
    harness::ProgramCase no_exe = run("missing executable", {"gone.exe"}, "prog.exe", kExe, "gone.map", kPublics);
    no_exe.expected_status = 1;
    no_exe.expected_stderr = "resym: file \"gone.exe\" not found\n";
    no_exe.absent_files = {"gone.exe"};
    std::string wrong_signature = kExe;
    wrong_signature[0] = 'Z';
    const harness::ProgramCase cases[] = {
        no_exe,
        refuses(run("short file", {"prog.exe"}, "prog.exe", kExe.substr(0, 27), "prog.map", kPublics),
                "resym: file \"prog.exe\" is not in executable format\n"),
        refuses(run("empty file", {"prog.exe"}, "prog.exe", "", "prog.map", kPublics),
                "resym: file \"prog.exe\" is not in executable format\n"),
        refuses(run("wrong signature", {"prog.exe"}, "prog.exe", wrong_signature, "prog.map", kPublics),
                "resym: file \"prog.exe\" is not in executable format\n"),
        refuses(run("symbols already appended", {"prog.exe"}, "prog.exe", appended, "prog.map", kPublics),
                "resym: file \"prog.exe\" is not stripped--use strip\n"),
        refuses(run("file shorter than its image", {"prog.exe"}, "prog.exe", executable(2, 0, 600), "prog.map",
                    kPublics),
                "resym: file \"prog.exe\" is not stripped--use strip\n"),
        refuses(run("no pages", {"prog.exe"}, "prog.exe", executable(0, 0, 28), "prog.map", kPublics),
                "resym: file \"prog.exe\" is not stripped--use strip\n"),
        refuses(run("header checked before the map", {"prog.exe"}, "prog.exe", wrong_signature, "", ""),
                "resym: file \"prog.exe\" is not in executable format\n"),
    };
    harness::expect_cases(cases);
}

// The message can come from two places: read_map writes it at a deviation, and build_block writes
// it once more if the last section failed or there was none. A deviation in the last section thus
// gives it twice, a bad section before a good one gives it once with status 0, and a section cut
// off by the end of the file gives it once, as read_map is silent there.
TEST(Resym, FormatErrorsStillAppend) {
    const std::string bad_line = "Line numbers for prog.obj(prog.c) segment _TEXT\n\n"
                                 "     3 0001:0010     x 0001:0013\n\n";
    const harness::ProgramCase cases[] = {
        appends(run("neither section", {"prog.exe"}, "prog.exe", kExe, "prog.map", "nothing of use\n"),
                block(100, "prog", ""), 1, kFormatError),
        appends(run("empty map", {"prog.exe"}, "prog.exe", kExe, "prog.map", ""), block(100, "prog", ""), 1,
                kFormatError),
        appends(run("letter for a line number", {"prog.exe"}, "prog.exe", kExe, "prog.map", kPublics + bad_line),
                block(100, "prog", kPublicRecords + line_record(3, 1, 0x10)), 1, kFormatError + kFormatError),
        appends(run("good section after a failed one", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                    bad_line + kPublics),
                block(100, "prog", line_record(3, 1, 0x10) + kPublicRecords), 0, kFormatError),
        appends(run("title not followed by an empty line", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                    kPublicsTitle + " 0001:0010       _main\n\n"),
                block(100, "prog", ""), 1, kFormatError + kFormatError),
        appends(run("section cut off by the end of the file", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                    kPublicsTitle + "\n 0001:0010       _main\n"),
                block(100, "prog", public_record("_main", 1, 0x10)), 1, kFormatError),
    };
    harness::expect_cases(cases);
}

// The program asks stat before it opens a name, so a run on /dev/zero ends at once instead of
// reading a device that has no end. The executable is checked before the map.
TEST(Resym, OnlyRegularFiles) {
    const std::string not_a_file = "resym: file \"%s\" is not a regular file\n";
    auto refused = [&](const char *name) {
        std::string text = not_a_file;
        return text.replace(text.find("%s"), 2, name);
    };
    harness::ProgramCase map_directory = run("map that is a directory", {"prog.exe", "maps"}, "prog.exe", kExe, "", "");
    map_directory.files.push_back({.path = "maps", .content = "", .mode = 0755, .is_directory = true});
    // The map goes in the place of the executable, as the only plain file here, so refuses expects
    // it unchanged.
    harness::ProgramCase exe_directory = run("executable that is a directory", {"dir.exe"}, "dir.map", kPublics, "", "");
    exe_directory.files.push_back({.path = "dir.exe", .content = "", .mode = 0755, .is_directory = true});
    const harness::ProgramCase cases[] = {
        refuses(run("map that is a device", {"prog.exe", "/dev/zero"}, "prog.exe", kExe, "", ""), refused("/dev/zero")),
        refuses(run("map that is a pipe", {"prog.exe", "/dev/stdin"}, "prog.exe", kExe, "", ""), refused("/dev/stdin")),
        refuses(map_directory, refused("maps")),
        refuses(run("executable that is a device", {"/dev/zero", "prog.map"}, "prog.map", kPublics, "", ""),
                refused("/dev/zero")),
        refuses(exe_directory, refused("dir.exe")),
    };
    harness::expect_cases(cases);
}

// A map line may be 64 KB long; a longer one is a format error, and the
// records read before it are still appended.
TEST(Resym, EndlessMapLine) {
    // The limit counts characters without the newline: 65536 pass, 65537 do not. Reads ask for
    // 16384 bytes at a time, so the count has to carry over from chunk to chunk. The text is cut
    // at the start of the long line: kLines behind it is not read, and the status is 1 even though
    // the last section read was well formed.
    const std::string longest(65536, 'x'), too_long(65537, 'x');
    const harness::ProgramCase cases[] = {
        appends(run("a 64 KB line", {"prog.exe"}, "prog.exe", kExe, "prog.map", kPublics + longest + "\n" + kLines),
                block(100, "prog", kPublicRecords + kLineRecords), 0),
        appends(run("a longer line after the sections", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                    kPublics + too_long + "\n" + kLines),
                block(100, "prog", kPublicRecords), 1, kFormatError),
        appends(run("a map that never ends its line", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                    kPublicsTitle + "\n 0001:0010       _main\n" + std::string(300000, 'x')),
                block(100, "prog", public_record("_main", 1, 0x10)), 1, kFormatError),
    };
    harness::expect_cases(cases);
}

// The disk fills while the block is appended (a file size limit stands in
// for the full disk): the executable is cut back to its original length.
TEST(Resym, FailedAppendLeavesTheExecutable) {
    harness::ProgramCase partly = refuses(run("room for part of the block", {"prog.exe"}, "prog.exe", kExe, "prog.map",
                                              kPublics),
                                          "resym: write error on exe file\n");
    // Room for 20 of the block's 53 bytes: the header and 4 bytes of the module record. After the
    // short write the program seeks to 100 and truncates there; a failure to do so would add a
    // second message.
    partly.file_size_limit = long(kExe.size()) + 20;
    harness::ProgramCase none = partly;
    none.name = "no room at all";
    none.file_size_limit = long(kExe.size());
    const harness::ProgramCase cases[] = {partly, none};
    harness::expect_cases(cases);
}

TEST(Resym, LargeMapGrowsTheBlock) {
    std::string map = kPublicsTitle + "\n", records;
    for (unsigned i = 0; i < 4000; i++) {
        char line[80];
        std::snprintf(line, sizeof line, " 0002:%04X       _a_rather_long_symbol_%05u\n", i, i);
        map += line;
        char name[40];
        std::snprintf(name, sizeof name, "_a_rather_long_symbol_%05u", i);
        records += public_record(name, 2, i);
    }
    // A record has 33 bytes, 1 + 1 + 27 + 4, which makes 132000 in total. That takes the buffer
    // through three growths, from 30720 by way of about 61 and 123 thousand bytes, so records
    // written earlier must survive being moved.
    ASSERT_GT(records.size(), 3u * 30720u);
    const harness::ProgramCase cases[] = {
        appends(run("4000 symbols", {"big.exe"}, "big.exe", kExe, "big.map", map + "\n"), block(100, "big", records),
                0),
    };
    harness::expect_cases(cases);
}

TEST(Resym, Usage) {
    const std::string usage = "Usage: resym file.exe [file.map]\n";
    // Both counts fall outside the one or two arguments accepted, and that check comes before a
    // file is opened, so prog.exe stays as it was.
    const harness::ProgramCase cases[] = {
        refuses(run("no arguments", {}, "prog.exe", kExe, "prog.map", kPublics), usage),
        refuses(run("three arguments", {"prog.exe", "prog.map", "x"}, "prog.exe", kExe, "prog.map", kPublics), usage),
    };
    harness::expect_cases(cases);
}

} // namespace
