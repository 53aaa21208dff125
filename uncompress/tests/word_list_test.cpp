// The word-list expander: prefixes from the previous line, the line
// capacity, unfinished lines, and input split anywhere.
#include <gtest/gtest.h>

#include <string>

#include "uncompress/word_list.h"

namespace {

using namespace std::string_literals;

// Feeds the records to one fresh expander in pieces of at most step bytes. The default step is
// larger than any input here, so it means a single call.
std::string expand(const std::string &records, size_t step = 1 << 20) {
    uncompress::WordListExpander expander;
    std::string lines;
    for (size_t at = 0; at < records.size(); at += step) {
        std::string piece = records.substr(at, step);
        expander.feed(reinterpret_cast<const uint8_t *>(piece.data()), piece.size(), lines);
    }
    return lines;
}

TEST(WordList, Expands) {
    const struct {
        const char *name;
        std::string records;
        std::string lines;
    } cases[] = {
        {"prefix of the previous line", "\0abc\n\2d\n"s, "abc\nabd\n"},
        {"a chain of prefixes", "\0ant\n\2t\n\3lers\n\0bee\n"s, "ant\nant\nantlers\nbee\n"},
        {"a count beyond the previous line takes zero bytes", "\0ab\n\4c\n"s, "ab\nab\0\0c\n"s},
        {"the first line's prefix comes from the zeroed buffer", "\2x\n"s, "\0\0x\n"s},
        {"a shorter line leaves no trace of a longer one", "\0abcdef\n\0xy\n\5z\n"s, "abcdef\nxy\nxy\0\0\0z\n"s},
        {"an unfinished last line is not written", "\0one\n\1two"s, "one\n"},
        {"a count byte alone is not written", "\0one\n\3"s, "one\n"},
        {"an empty text", "\0\n\0\n"s, "\n\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.lines, expand(c.records)) << c.name;
        // With a step of 1, each count, character and line feed arrives in its own call, so the
        // half-built line must survive between calls.
        EXPECT_EQ(c.lines, expand(c.records, 1)) << c.name << ", one byte at a time";
    }
}

TEST(WordList, DropsCharactersBeyondTheLineCapacity) {
    std::string text(1500, 'w');
    // Without the s suffix the literal would be empty, and the first w, 119, would be taken as the
    // count.
    std::string lines = expand("\0"s + text + "\n\x10tail\n");
    // The 476 characters past 1024 are gone, and the count 0x10 takes 16 of those kept.
    EXPECT_EQ(std::string(1024, 'w') + "\n" + std::string(16, 'w') + "tail\n", lines);
}

} // namespace
