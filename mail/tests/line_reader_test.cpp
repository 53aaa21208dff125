// The line reader: whatever the lines' lengths, its pieces give back the
// input exactly, a line's first piece holds as much of it as the window
// does, its flags mark where lines begin and end, and counting lines in
// blocks agrees with counting them one by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mail/line_reader.h"

namespace {

using mail::line_piece;
using mail::line_reader;

constexpr std::size_t W = line_reader::WINDOW;

std::FILE *file_holding(const std::string &text) {
    std::FILE *file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

// The lines of the text as the reader defines them.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

struct reader_case {
    const char *name;
    std::string text;
};

std::vector<reader_case> cases() {
    return {
        {"empty", ""},
        {"short lines", "From a\nb\n\nc\n"},
        {"last line without newline", "a\nbc"},
        {"a line of exactly the window", std::string(W - 1, 'x') + "\ny\n"},
        {"a line one byte longer than the window", std::string(W, 'x') + "\ny\n"},
        {"a line of three windows and more", "head\n" + std::string(3 * W + 17, 'x') + "\ntail"},
        {"a line ending just past a window's end", std::string(W - 3, 'a') + "\n" + std::string(W, 'b') + "\n"},
        {"a long last line without newline", "a\n" + std::string(2 * W + 5, 'z')},
        {"NULs and carriage returns", std::string("a\0b\r\n\r\n", 7) + "c\n"},
    };
}

TEST(LineReader, PiecesGiveBackEveryLine) {
    for (const reader_case &c : cases()) {
        SCOPED_TRACE(c.name);
        std::FILE *file = file_holding(c.text);
        line_reader reader(file, 0);
        std::vector<std::string> lines;
        line_piece piece;
        bool expecting_start = true;
        while (reader.next_piece(piece)) {
            ASSERT_EQ(piece.starts_line, expecting_start);
            ASSERT_LE(piece.text.size(), W);
            if (piece.starts_line)
                lines.emplace_back();
            lines.back() += piece.text;
            // A first piece is the whole line or a full window.
            if (piece.starts_line && !piece.ends_line) {
                EXPECT_EQ(piece.text.size(), W);
            }
            expecting_start = piece.ends_line;
        }
        EXPECT_TRUE(expecting_start);
        EXPECT_EQ(lines, lines_of(c.text));
        EXPECT_FALSE(reader.failed());
        std::fclose(file);
    }
}

TEST(LineReader, BlocksCountTheLinesTheyHold) {
    for (const reader_case &c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = lines_of(c.text);
        // The first line piece by piece, the second in blocks, then the rest.
        std::FILE *file = file_holding(c.text);
        line_reader reader(file, 0);
        line_piece piece;
        std::string read;
        while (reader.next_piece(piece)) {
            read += piece.text;
            if (piece.ends_line)
                break;
        }
        EXPECT_EQ(read, lines.empty() ? "" : lines[0]);
        unsigned long one = 1;
        while (one > 0 && reader.next_lines(one, piece))
            read += piece.text;
        EXPECT_EQ(read, lines.size() > 1 ? lines[0] + lines[1] : read);
        unsigned long rest = lines.size();
        while (reader.next_lines(rest, piece))
            read += piece.text;
        EXPECT_EQ(read, c.text);
        std::fclose(file);
    }
}

TEST(LineReader, SeekKeepsOrRefillsTheWindow) {
    std::string text = "From a\nx\nFrom b\n" + std::string(2 * W, 'y') + "\nFrom c\nz\n";
    std::FILE *file = file_holding(text);
    line_reader reader(file, 0);
    line_piece piece;
    for (long offset : {7L, 0L, static_cast<long>(text.size() - 9), 9L}) {
        reader.seek(offset);
        // Someone else may move the stream in between.
        std::fseek(file, 3, SEEK_SET);
        ASSERT_TRUE(reader.next_piece(piece));
        EXPECT_TRUE(piece.starts_line);
        EXPECT_EQ(piece.text, lines_of(text.substr(static_cast<std::size_t>(offset)))[0].substr(0, W));
    }
    std::fclose(file);
}

} // namespace
