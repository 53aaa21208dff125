/*
 * Turns the text of a linker map into records of a symbol block. read_map scans for section titles
 * and hands its line_cursor on by reference, so a section reader consumes its own lines and the
 * scan resumes right behind them. Records go into the block as lines are parsed, so what was added
 * before a failure stays there. Public symbol lines of an unexpected shape are skipped, while a
 * deviation in a line-number table ends that section.
 */
#include "resym/map_file.h"

#include <cstdint>

#include "resym/map_lines.h"

namespace resym {

const char kMapFormatError[] = "resym: map file format error\n";

namespace {

constexpr std::string_view kPublicsTitle = "  Address         Publics by Value";
constexpr std::string_view kLineNumbersTitle = "Line numbers for ";

// Columns of a public symbol line: " SSSS:OOOO  Abs  name".
constexpr std::size_t kSegmentColumn = 1;
constexpr std::size_t kColonColumn = 5;
constexpr std::size_t kOffsetColumn = 6;
constexpr std::size_t kBlankAfterOffsetColumn = 10;
constexpr std::size_t kAbsoluteColumn = 12;
constexpr std::size_t kNameColumn = 16;
constexpr std::string_view kAbsoluteMark = "Abs";

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Exactly four hexadecimal digits at `column`.
bool four_hex_digits(std::string_view text, std::size_t column, std::uint16_t &value) {
    // No length check here: the caller must ensure that text reaches column + 4. On failure value
    // may hold the digits read so far.
    value = 0;
    for (std::size_t i = column; i < column + 4; i++) {
        int digit = hex_digit_value(text[i]);
        if (digit < 0) return false;
        value = std::uint16_t(value * 16 + digit);
    }
    return true;
}

void report_format_error(std::FILE *errors) {
    if (errors) std::fputs(kMapFormatError, errors);
}

// The line after a section title must be empty.
bool read_blank_after_title(line_cursor &lines, std::FILE *errors) {
    map_line line;
    // The line is consumed even when it is not empty, so a title standing here is not seen by
    // read_map. A title at the end of the text fails too.
    if (lines.next(line) && is_empty_line(line)) return true;
    report_format_error(errors);
    return false;
}

// Adds the record of a public symbol line; lines of another shape are skipped.
void add_public_symbol(std::string_view text, symbol_block &block) {
    std::uint16_t segment, offset;
    // The size test must come first, as it makes the fixed indices up to column 10 valid. "
    // 0001:0010 " with its 11 characters just passes and gives an empty name.
    if (text.size() <= kBlankAfterOffsetColumn || text[0] != ' ' || text[kColonColumn] != ':' ||
        text[kBlankAfterOffsetColumn] != ' ' || !four_hex_digits(text, kSegmentColumn, segment) ||
        !four_hex_digits(text, kOffsetColumn, offset))
        return;
    bool absolute = text.size() >= kAbsoluteColumn + kAbsoluteMark.size() &&
                    text.substr(kAbsoluteColumn, kAbsoluteMark.size()) == kAbsoluteMark;
    // substr throws when its start lies beyond the end, hence the test for short lines. In "
    // 0002:0006  Abs_x_y_name" column 15 is ignored and the name is "x_y_name".
    std::string_view name = text.size() > kNameColumn ? text.substr(kNameColumn) : std::string_view();
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    name = name.substr(0, name.find('\t'));
    block.add_public(absolute, name, segment, offset);
}

section_result read_public_section(line_cursor &lines, symbol_block &block, std::FILE *errors) {
    if (!read_blank_after_title(lines, errors)) return SECTION_FAILED;
    for (map_line line; lines.next(line);) {
        if (is_empty_line(line)) return SECTION_WELL_FORMED;
        add_public_symbol(line.text, block);
    }
    // The text ended before an empty line: a failure without a message.
    return SECTION_FAILED;
}

// Reads the line-number entries of one line: a cursor over its text.
class entry_reader {
  public:
    explicit entry_reader(std::string_view text) : text_(text) {}

    // Skips blanks; false at the end of the line.
    bool more_entries() {
        while (at_ < text_.size() && is_blank(text_[at_])) at_++;
        return at_ < text_.size();
    }

    // "number blanks segment:offset"; false on any deviation.
    bool read_entry(std::uint16_t &line, std::uint16_t &segment, std::uint16_t &offset) {
        // Evaluated left to right, stopping at the first part that fails. What follows the offset
        // is not looked at, so "5 0001:0010x" yields an entry and the x fails the next call.
        return read_decimal(line) && skip_blanks() && read_hex(segment) && take(':') && read_hex(offset);
    }

  private:
    bool read_decimal(std::uint16_t &value) {
        std::size_t start = at_;
        // Wraps modulo 65536 rather than failing: 65536 is read as 0.
        for (value = 0; at_ < text_.size() && is_decimal_digit(text_[at_]); at_++)
            value = std::uint16_t(value * 10 + (text_[at_] - '0'));
        return at_ > start;
    }
    // Takes any number of digits and keeps the low 16 bits: 12345 gives 0x2345.
    bool read_hex(std::uint16_t &value) {
        std::size_t start = at_;
        int digit;
        for (value = 0; at_ < text_.size() && (digit = hex_digit_value(text_[at_])) >= 0; at_++)
            value = std::uint16_t(value * 16 + digit);
        return at_ > start;
    }
    // At least one blank.
    bool skip_blanks() {
        std::size_t start = at_;
        while (at_ < text_.size() && is_blank(text_[at_])) at_++;
        return at_ > start;
    }
    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        at_++;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool add_line_entries(std::string_view text, symbol_block &block) {
    entry_reader entries(text);
    while (entries.more_entries()) {
        std::uint16_t line, segment, offset;
        if (!entries.read_entry(line, segment, offset)) return false;
        block.add_line(line, segment, offset);
    }
    return true;
}

section_result read_line_number_section(line_cursor &lines, symbol_block &block, std::FILE *errors) {
    if (!read_blank_after_title(lines, errors)) return SECTION_FAILED;
    for (map_line line; lines.next(line);) {
        if (is_empty_line(line)) return SECTION_WELL_FORMED;
        // The rest of the section goes unread here; read_map passes over those lines until a title
        // matches.
        if (!add_line_entries(line.text, block)) {
            report_format_error(errors);
            return SECTION_FAILED;
        }
    }
    return SECTION_FAILED;
}

// A title on an unterminated last line does not count.
bool is_publics_title(const map_line &line) { return line.has_newline && line.text == kPublicsTitle; }

bool is_line_numbers_title(const map_line &line) { return line.text.starts_with(kLineNumbersTitle); }

} // namespace

section_result read_map(std::string_view text, symbol_block &block, std::FILE *errors) {
    // Stays failed if no title matches; otherwise a later section overwrites the result of an
    // earlier one.
    section_result result = SECTION_FAILED;
    line_cursor lines(text);
    for (map_line line; lines.next(line);) {
        if (is_publics_title(line)) result = read_public_section(lines, block, errors);
        else if (is_line_numbers_title(line)) result = read_line_number_section(lines, block, errors);
    }
    return result;
}

} // namespace resym
