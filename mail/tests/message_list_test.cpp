// Message-list elements over a loaded mailbox: which messages each form
// marks, how + and - move the current message, and deleted messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "mail/mailbox.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/variables.h"

namespace {

// Loads a mailbox of four messages and checks which of them a list element selects, what it prints
// and whether it moves the current message. Message 1 is new, 2 is unread but not new, 3 and 4 are
// read, and 4 is also deleted. The tests go through marked, which selects with one element,
// collects the numbers and clears the marks, so that one call affects the next only through the
// current message.
class MessageLists : public ::testing::Test {
protected:
    void SetUp() override {
        mail::create_variables();
        mail::program.update = false;
        path = std::filesystem::temp_directory_path() / ("mail-lists-" + std::to_string(::getpid()));
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before read_mailbox opens the file.
        std::ofstream(path, std::ios::binary)
            << "From ann Mon Dec 21 10:00:00 2026\nSubject: Lunch plans\n\nx\n"
            << "From bob Mon Dec 21 10:00:00 2026\nStatus: O\nSubject: re: LUNCH\n\nx\n"
            << "From ann Mon Dec 21 10:00:00 2026\nStatus: RO\nSubject: minutes\n\nx\n"
            << "From cy Mon Dec 21 10:00:00 2026\nStatus: RO\n\nx\n";
        ASSERT_EQ(mail::read_mailbox(path.c_str()), 4u);
        mail::message_at(4)->flags |= mail::MESSAGE_DELETED;
    }
    void TearDown() override {
        mail::quit_mailbox();
        std::filesystem::remove(path);
    }

    // The numbers marked by one element ("" on failure), marks cleared after.
    std::string marked(const char *word, bool include_deleted = false) {
        // Flushed before the capture so that older buffered text stays out of it, and again after
        // the call so that everything select_element printed is in it.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        int result = mail::select_element(word, include_deleted);
        std::fflush(stdout);
        last_output = testing::internal::GetCapturedStdout();
        std::string numbers;
        // The numbers are joined without a separator, "13" being messages 1 and 3, which is clear
        // only while there are fewer than ten.
        for (unsigned n = 1; n <= mail::message_count(); ++n)
            if (mail::is_selected(*mail::message_at(n)))
                numbers += std::to_string(n);
        mail::clear_marks();
        return result == 0 ? numbers : "";
    }

    std::filesystem::path path;
    std::string last_output;
};

TEST_F(MessageLists, Forms) {
    EXPECT_EQ(mail::current_message(), 1u);   // the first new message
    // The deleted message 4 is left out of ranges and *, so 3-4 gives 3, but the type forms :r, :d
    // and :o do find it. Subjects match in any case and anywhere in the line: /lunch finds "Lunch
    // plans" and "re: LUNCH". An empty result may come with a message or, as for nobody, without
    // one, so the output is checked too.
    const struct {
        const char *word;
        std::string numbers;
        const char *output;
    } cases[] = {
        {"2", "2", ""},           {"1-3", "123", ""},        {"3-4", "3", ""},
        {"4", "", "No applicable messages from \"4\"\n"},     {"5", "", "Message number \"5\" out of range\n"},
        {"*", "123", ""},         {".", "1", ""},            {"^", "1", ""},
        {"$", "3", ""},           {"/lunch", "12", ""},      {"/LUNCH P", "1", ""}, {"/lunch x", "", "No applicable messages from \"lunch x\"\n"},
        {":n", "1", ""},          {":u", "2", ""},           {":r", "34", ""},
        {":d", "4", ""},          {":o", "234", ""},         {":q", "", "bad character in \":q\"\n"},
        {"ann", "13", ""},        {"nobody", "", ""},        {"*x", "", "Extra arguments after \"*x\" command\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(marked(c.word), c.numbers) << c.word;
        EXPECT_EQ(last_output, c.output) << c.word;
    }
    EXPECT_EQ(marked("4", true), "4");
    EXPECT_EQ(marked("*", true), "1234");
}

TEST_F(MessageLists, StepsMoveTheCurrentMessage) {
    EXPECT_EQ(marked("+"), "2");
    EXPECT_EQ(marked("+"), "3");
    // A failed step leaves the current message at 3, which is why the next + with deleted messages
    // included reaches 4.
    EXPECT_EQ(marked("+"), "");   // 4 is deleted
    EXPECT_EQ(last_output, "At EOF\n");
    EXPECT_EQ(mail::current_message(), 3u);
    EXPECT_EQ(marked("+", true), "4");
    EXPECT_EQ(marked("-"), "3");
    EXPECT_EQ(marked("-"), "2");
    EXPECT_EQ(marked("-"), "1");
    EXPECT_EQ(marked("-"), "");
    EXPECT_EQ(last_output, "At start of file\n");
}

} // namespace
