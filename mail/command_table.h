// The command table of the reading-mode interpreter: one entry per command
// name, in the order that abbreviations and `list` use, with the entry's
// flags and its handler.  Owned by the core (command_table.cpp); only a
// commit that says so changes a flag.
//
// Handlers take the entry's flags as their only argument and return one of
// the results below, having printed any error message themselves.  They
// take their words from command_line.h or, for commands with a message list,
// from message_list.h.
#pragma once

#include <cstdint>
#include <span>

namespace mail {

// Handler results.
enum : int {
    RESULT_DONE = 0,
    RESULT_QUIT = 1,    // leave, updating the mailbox
    RESULT_LEAVE = 2,   // leave without update
    RESULT_ERROR = 3,   // the message has been printed
};

// Flag bits.
enum : uint16_t {
    CMD_NO_ARGUMENTS = 0x001,
    CMD_VARIANT_2 = 0x002,       // passed to the handler
    CMD_VARIANT_4 = 0x004,
    CMD_NOT_IN_FILE = 0x010,     // refused in a command file and in ~:
    CMD_MESSAGE_LIST = 0x020,
    CMD_LIST_AND_WORD = 0x040,   // a message list followed by one word
    CMD_INCLUDE_DELETED = 0x080,
    CMD_NEEDS_MAILBOX = 0x100,
};

using command_handler = int (*)(int flags);

struct command_entry {
    const char *name;
    command_handler handler;
    uint16_t flags;
};

std::span<const command_entry> command_table();

// The command a word names by the abbreviation rule, or null.
const command_entry *find_command(const char *word);

} // namespace mail
