/*
 * Checks how raw header text becomes named fields: each test gives literal text to
 * read_header_fields, or single lines to add_line, and compares names, joined values and the
 * length of the header. The tests share no state. Several lookups use another letter case than the
 * text does and must still match.
 */
#include "mail/mime/header_fields.h"

#include <gtest/gtest.h>

using mail::mime::header_fields;
using mail::mime::read_header_fields;

TEST(HeaderFields, ContinuationLinesJoinTheFieldAbove) {
    std::size_t length = 0;
    std::string text = "From joe Mon Dec 21 09:00:00 2026\n"
                       "To: Bob Baker <bob@example.com>,\n"
                       "\tSue <sue@example.com>,\r\n"
                       "    ann@example.com\n"
                       "Subject: a long\n subject\n"
                       "X-Empty:\n"
                       "\n"
                       "Body: not a field\n";
    header_fields fields = read_header_fields(text, &length);
    EXPECT_EQ(text.substr(length), "Body: not a field\n");
    // To, Subject and X-Empty count; the envelope line does not, since blanks come before its
    // first ':'.
    ASSERT_EQ(fields.fields().size(), 3u);
    // Joining removes only the line end, LF or CRLF; the tab and the four blanks stay in the
    // value.
    EXPECT_EQ(fields.value_of("to"), "Bob Baker <bob@example.com>,\tSue <sue@example.com>,    ann@example.com");
    EXPECT_EQ(fields.find("TO")->lines, 3u);
    EXPECT_EQ(fields.value_of("Subject"), "a long subject");
    EXPECT_EQ(fields.find("x-empty")->value, "");
    EXPECT_EQ(fields.find("Body"), nullptr);
    // A missing field also gives an empty value, so only find tells it from X-Empty.
    EXPECT_EQ(fields.value_of("Cc"), "");
}

TEST(HeaderFields, LinesThatAreNoFieldArePassedOver) {
    // The envelope line has ':' only after blanks; a stray continuation
    // before any field and the continuation of a skipped line are dropped.
    header_fields fields = read_header_fields(" stray\n"
                                              "From a!b Mon Dec 21 09:00:00 2026\n"
                                              " continues nothing\n"
                                              ": no name\n"
                                              "Subject : spaced\n"
                                              "no colon here\n"
                                              " not Subject's\n");
    ASSERT_EQ(fields.fields().size(), 1u);
    EXPECT_EQ(fields.fields()[0].name, "Subject");
    EXPECT_EQ(fields.fields()[0].value, "spaced");
}

TEST(HeaderFields, EveryFieldOfANameInOrder) {
    header_fields fields;
    for (const char *line : {"To: a", "Cc: b", "to: c\n", "  d\n"})
        fields.add_line(line);
    auto all = fields.find_all("To");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->value, "a");
    // The continuation goes to the field added last, here the second To, and keeps its two blanks.
    EXPECT_EQ(all[1]->value, "c  d");
    EXPECT_EQ(fields.find("cc")->name, "Cc");
}

TEST(HeaderFields, HeaderWithoutEndOrEmpty) {
    // Starting from 99 shows that the reader sets the length even for an empty text.
    std::size_t length = 99;
    EXPECT_TRUE(read_header_fields("", &length).fields().empty());
    EXPECT_EQ(length, 0u);
    header_fields fields = read_header_fields("A: 1\nB: 2", &length);
    // Without an empty line the whole text is header: 5 bytes for the first line and 4 for the
    // second.
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(fields.value_of("b"), "2");
}
