// The abbreviation rule over the command table, and the table's flags.
#include <gtest/gtest.h>

#include <cstring>

#include "mail/command_table.h"

namespace {

// Looks up each word and compares the full name of the entry found. A prefix shared by several
// commands must still give one fixed answer: "s" is save, though set, shell, size and source begin
// with it too. Case counts, as "e" finds edit but "E" nothing, and a word longer than the name,
// like "deletex", is unknown.
TEST(CommandTable, Abbreviations) {
    const struct {
        const char *word;
        const char *command;   // null: unknown
    } cases[] = {
        {"d", "delete"},   {"de", "delete"},  {"del", "delete"},   {"di", "discard"}, {"c", "copy"},
        {"ch", "chdir"},   {"f", "from"},     {"fo", "followup"},  {"fold", "folder"}, {"fi", "file"},
        {"h", "headers"},  {"hel", "help"},   {"ho", "hold"},      {"s", "save"},     {"se", "set"},
        {"sh", "shell"},   {"si", "size"},    {"so", "source"},    {"savep", "savepart"}, {"t", "type"},     {"to", "top"},
        {"tou", "touch"},  {"u", "undelete"}, {"uns", "unset"},    {"x", "xit"},      {"ex", "exit"},
        {"e", "edit"},     {"el", "else"},    {"en", "endif"},     {"a", "alias"},    {"alt", "alternates"},
        {"P", "Print"},    {"R", "Reply"},    {"Res", "Respond"},  {"F", "Followup"}, {"=", "="},
        {"|", "|"},        {"?", "?"},        {"z", "z"},          {"Save", "Save"},  {"Copy", "Copy"},
        {"deletex", nullptr}, {"b", nullptr}, {"0", nullptr},      {"E", nullptr},    {"za", nullptr},
        {"k", nullptr},
    };
    for (const auto &c : cases) {
        const mail::command_entry *entry = mail::find_command(c.word);
        if (c.command == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.word;
        } else {
            // ASSERT rather than EXPECT, because the next line reads through the pointer; a
            // failure here ends the test and leaves the later cases unchecked.
            ASSERT_NE(entry, nullptr) << c.word;
            EXPECT_STREQ(entry->name, c.command) << c.word;
        }
    }
}

TEST(CommandTable, EveryNameOnceWithItsFlags) {
    // The 60 of the original table, and savepart.
    EXPECT_EQ(mail::command_table().size(), 61u);
    for (const mail::command_entry &entry : mail::command_table()) {
        EXPECT_NE(entry.handler, nullptr) << entry.name;
        // The inner loop also meets the entry itself, so a unique name counts exactly 1.
        int same = 0;
        for (const mail::command_entry &other : mail::command_table())
            same += std::strcmp(entry.name, other.name) == 0;
        EXPECT_EQ(same, 1) << entry.name;
    }
    // The whole flag value is compared, so changing any bit of these entries needs a matching
    // change here. "sh" reaches the shell entry through its abbreviation.
    EXPECT_EQ(mail::find_command("undelete")->flags, 0x1a0);
    EXPECT_EQ(mail::find_command("sh")->flags, 0x011);
    EXPECT_EQ(mail::find_command("write")->flags, 0x142);
}

} // namespace
