// The map-file reader: which lines become which records, where sections
// end, and which deviations are format errors.
#include "resym/map_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resym/tests/block_bytes.h"

namespace {

using namespace resym_test;

struct map_result {
    std::string records;   // the block after its header
    int result;
    int format_errors;
};

map_result read(const std::string &map) {
    // No header is set: the constructor has already zeroed the 16 bytes that the result leaves
    // out. Neither module nor end record is added, so only what read_map appended remains.
    resym::symbol_block block;
    std::FILE *errors = std::tmpfile();
    int result = resym::read_map(map, block, errors);
    std::string messages;
    std::rewind(errors);
    for (int c; (c = std::fgetc(errors)) != EOF;) messages.push_back(char(c));
    std::fclose(errors);
    int count = 0;
    for (std::size_t at = messages.find(resym::kMapFormatError); at != std::string::npos;
         at = messages.find(resym::kMapFormatError, at + 1))
        count++;
    // The occurrences must account for the whole output, so stray text beside the message fails
    // the test.
    EXPECT_EQ(messages.size(), count * std::string(resym::kMapFormatError).size()) << messages;
    return {std::string(reinterpret_cast<const char *>(block.data()) + 16, block.size() - 16), result, count};
}

void expect_map(const std::string &map, const std::string &records, int result, int format_errors) {
    map_result r = read(map);
    EXPECT_EQ(records, r.records);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(format_errors, r.format_errors);
}

// Only "Line numbers for " is matched; the rest of the line is free.
const std::string kLineTitle = "Line numbers for prog.obj(prog.c) segment _TEXT\n";

// The lines before the title and after the empty line add nothing. Hex digits in either case are
// accepted, a tab ends a name, the trailing blank of "two words " stays, and "abs" in lower case
// does not mark an absolute symbol.
TEST(MapFile, PublicSymbols) {
    expect_map(" Start  Stop   Length Name\n\n" + kPublicsTitle + "\n" +
                   " 0000:0000  Abs  __acrtused\n"
                   " 0001:0010       _main\n"
                   " 00aF:Ff0e       _with_tab\tcomment\n"
                   " 0002:0004  abs  _lower_abs\n"
                   " 0002:0006  Abs_x_y_name\n"
                   " 0002:0008       two words \n"
                   "\n"
                   "Program entry point at 0001:0000\n",
               public_record("__acrtused", 0, 0, true) + public_record("_main", 1, 0x10) +
                   public_record("_with_tab", 0xAF, 0xFF0E) + public_record("_lower_abs", 2, 4) +
                   public_record("x_y_name", 2, 6, true) + public_record("two words ", 2, 8),
               0, 0);
}

// A line needs 11 characters: " 0001:0010" has 10 and is dropped, the same with a blank after it
// gives an empty name. " 0001:0010  Ab" is too short for the mark and for a name, hence the second
// empty record. The lone tab has a newline, so it does not end the section.
TEST(MapFile, PublicLinesOfAnotherShapeAreSkipped) {
    expect_map(kPublicsTitle + "\n" +
                   "0001:0010       _no_leading_space\n"
                   " 0001-0010       _no_colon\n"
                   " 000g:0010       _not_hex\n"
                   " 0001:001        _short_offset\n"
                   " 0001:00100      _long_offset\n"
                   " 0001:0010\n"
                   " 0001:0010 \n"
                   " 0001:0010  Ab\n"
                   "\t\n"
                   " 0001:0012       _kept\n"
                   "\n",
               public_record("", 1, 0x10) + public_record("", 1, 0x10) + public_record("_kept", 1, 0x12), 0, 0);
}

TEST(MapFile, PublicSectionStructure) {
    // The title must be followed by an empty line.
    expect_map(kPublicsTitle + " 0001:0010       _main\n\n", "", 1, 1);
    expect_map(kPublicsTitle, "", 1, 1);
    // The title line matches exactly.
    expect_map("  Address         Publics by Name\n\n 0001:0010       _main\n\n", "", 1, 0);
    expect_map("  Address        Publics by Value\n\n 0001:0010       _main\n\n", "", 1, 0);
    // The end of the file before the empty line fails the section quietly.
    expect_map(kPublicsTitle + "\n 0001:0010       _main\n", public_record("_main", 1, 0x10), 1, 0);
    // A single character without a newline at the end counts as empty.
    expect_map(kPublicsTitle + "\n 0001:0010       _main\nx", public_record("_main", 1, 0x10), 0, 0);
    // The x passes as the empty line after the title; then the text ends, which fails without a
    // message.
    expect_map(kPublicsTitle + "x", "", 1, 0);
}

// Numbers wrap at 16 bits: 65536 becomes 0 and hex 12345 becomes 0x2345. The line of a tab and a
// blank holds no entry yet does not end the section; the entry after the empty line lies outside
// it and is lost.
TEST(MapFile, LineNumbers) {
    expect_map(kLineTitle + "\n" +
                   "     5 0001:0010     6 0001:0013\t  7\t0001:001e\n"
                   "\t \n"
                   "65535 FFFF:ffff\n"
                   "65536 12345:00001\n"
                   "1 2:3\n"
                   "\n"
                   "  9 0001:0020\n",
               line_record(5, 1, 0x10) + line_record(6, 1, 0x13) + line_record(7, 1, 0x1E) +
                   line_record(65535, 0xFFFF, 0xFFFF) + line_record(0, 0x2345, 1) + line_record(1, 2, 3),
               0, 0);
}

TEST(MapFile, LineNumberDeviations) {
    // Entries before the deviation on its line have been recorded.
    const struct {
        std::string line, records;
    } deviations[] = {
        {"   x5 0001:0010\n", ""},
        {"    5 0001 0010\n", ""},
        {"    5 0001:\n", ""},
        {"    5 :0010\n", ""},
        {"    5\n", ""},
        {"50001:0010\n", ""},
        {"    5 0001:0010x\n", line_record(5, 1, 0x10)},
        {"    5 0001:0010,6 0001:0012\n", line_record(5, 1, 0x10)},
        {"    5 0001:0010  6\n", line_record(5, 1, 0x10)},
    };
    for (const auto &d : deviations) {
        // Failures are reported at lines inside expect_map, so the trace tells which deviation was
        // running.
        SCOPED_TRACE(d.line);
        expect_map(kLineTitle + "\n     1 0001:0000\n" + d.line + "     2 0001:0002\n\n",
                   line_record(1, 1, 0) + d.records, 1, 1);
    }
    expect_map(kLineTitle + "     1 0001:0000\n\n", "", 1, 1);
    expect_map(kLineTitle + "\n     1 0001:0000\n", line_record(1, 1, 0), 1, 0);
}

// A failed section no longer affects the result when a good one follows, though its message and
// records remain. After the x stops the table, read_map passes over the empty line left behind and
// finds the next title.
TEST(MapFile, SectionsInMapOrderAndLastResultCounts) {
    std::string publics = kPublicsTitle + "\n 0001:0010       _main\n\n";
    std::string lines = kLineTitle + "\n 3 0001:0010\n\n";
    std::string bad_lines = kLineTitle + "\n x 0001:0010\n\n";
    std::string main_record = public_record("_main", 1, 0x10), line3 = line_record(3, 1, 0x10);
    expect_map(lines + publics, line3 + main_record, 0, 0);
    expect_map(publics + lines + lines, main_record + line3 + line3, 0, 0);
    expect_map(publics + bad_lines, main_record, 1, 1);
    expect_map(bad_lines + publics, main_record, 0, 1);
    expect_map("no sections here\n\n", "", 1, 0);
    expect_map("", "", 1, 0);
}

// One carriage return goes with the newline: "\r\r\n" leaves a "\r", which is not empty, so the
// last map here fails for want of an empty line.
TEST(MapFile, CarriageReturnsBeforeNewlines) {
    std::string map = kPublicsTitle + "\n 0001:0010       _main\n\n" + kLineTitle + "\n 3 0001:0010\n\n";
    std::string dos_map;
    for (char c : map) dos_map += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expect_map(dos_map, public_record("_main", 1, 0x10) + line_record(3, 1, 0x10), 0, 0);
    // A line holding only blanks is no empty line, with or without the carriage return.
    expect_map(kPublicsTitle + "\r\n 0001:0010       _main\r\n \r\n 0001:0012       _next\r\n\r\n",
               public_record("_main", 1, 0x10) + public_record("_next", 1, 0x12), 0, 0);
    // A carriage return elsewhere stays part of the line.
    expect_map(kPublicsTitle + "\n 0001:0010       _a\rb\n\r\r\n", public_record("_a\rb", 1, 0x10), 1, 0);
}

TEST(MapFile, LongNamesAndLargeMaps) {
    // The count byte holds at most 255, so the name loses its last 45 characters.
    std::string long_name(300, 'n');
    expect_map(kPublicsTitle + "\n 0001:0010       " + long_name + "\n\n",
               public_record(long_name.substr(0, 255), 1, 0x10), 0, 0);
    std::string map = kPublicsTitle + "\n", records;
    for (unsigned i = 0; i < 3000; i++) {
        char line[64];
        std::snprintf(line, sizeof line, " 0001:%04X       _symbol_number_%u\n", i, i);
        map += line;
        records += public_record("_symbol_number_" + std::to_string(i), 1, i);
    }
    // Guards the test itself: below the initial capacity the block would not have to grow. The
    // records come to 73890 bytes.
    ASSERT_GT(records.size(), 30720u);
    expect_map(map + "\n", records, 0, 0);
}

} // namespace
