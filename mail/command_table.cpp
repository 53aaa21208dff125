// The command table, in the order that abbreviations and `list` use.  A word
// is looked up from the start entry of its first character, walking forward
// while the names begin with that character; the first name that begins with
// the whole word is the command.
#include "mail/command_table.h"

#include <cstring>
#include <iterator>

#include "mail/commands.h"

namespace mail {

namespace {

// Maps a typed word, possibly abbreviated, to its handler and flags. find_command takes the word's
// first character to a start entry, resolves that to a row here and walks on from it, so row order
// decides which command a short word means: "p" and "pr" give print, "pre" preserve, "pi" pipe.
// Names sharing a first character must stay adjacent, since the walk stops at the first different
// one. Rows that share a handler can differ in their variant bits: save is 0x140, write 0x142 and
// copy 0x144, all run by cmd_save.
const command_entry commands[] = {
    {"=", cmd_equals, 0x101},
    {"?", cmd_help, 0x000},
    {"|", cmd_pipe, 0x140},
    {"alias", cmd_alias, 0x000},
    {"alternates", cmd_alternates, 0x002},
    {"copy", cmd_save, 0x144},
    {"cd", cmd_cd, 0x000},
    {"chdir", cmd_cd, 0x000},
    {"Copy", cmd_Save, 0x134},
    {"delete", cmd_delete, 0x120},
    {"discard", cmd_ignore, 0x000},
    {"dp", cmd_delete, 0x124},
    {"dt", cmd_delete, 0x124},
    {"edit", cmd_edit, 0x130},
    {"echo", cmd_echo, 0x000},
    {"exit", cmd_exit, 0x001},
    {"else", cmd_else, 0x001},
    {"endif", cmd_endif, 0x001},
    {"from", cmd_from, 0x120},
    {"followup", cmd_reply, 0x134},
    {"folder", cmd_folder, 0x100},
    {"folders", cmd_folders, 0x001},
    {"file", cmd_folder, 0x100},
    {"Followup", cmd_Reply, 0x136},
    {"group", cmd_alias, 0x000},
    {"headers", cmd_headers, 0x120},
    {"help", cmd_help, 0x000},
    {"hold", cmd_hold, 0x130},
    {"if", cmd_if, 0x000},
    {"ignore", cmd_ignore, 0x000},
    {"list", cmd_list, 0x001},
    {"mail", cmd_mail, 0x110},
    {"mbox", cmd_mbox, 0x122},
    {"next", cmd_next, 0x120},
    {"print", cmd_print, 0x120},
    {"preserve", cmd_hold, 0x130},
    {"pipe", cmd_pipe, 0x140},
    {"Print", cmd_Print, 0x124},
    {"quit", cmd_quit, 0x001},
    {"reply", cmd_reply, 0x130},
    {"respond", cmd_reply, 0x130},
    {"Reply", cmd_Reply, 0x132},
    {"Respond", cmd_Reply, 0x132},
    {"save", cmd_save, 0x140},
    {"set", cmd_set, 0x000},
    {"shell", cmd_shell, 0x011},
    {"size", cmd_size, 0x120},
    {"source", cmd_source, 0x000},
    {"savepart", cmd_savepart, 0x100},
    {"Save", cmd_Save, 0x120},
    {"type", cmd_print, 0x120},
    {"top", cmd_top, 0x122},
    {"touch", cmd_touch, 0x120},
    {"Type", cmd_Print, 0x124},
    {"undelete", cmd_undelete, 0x1a0},
    {"unset", cmd_unset, 0x000},
    {"visual", cmd_visual, 0x132},
    {"version", cmd_version, 0x001},
    {"write", cmd_save, 0x142},
    {"xit", cmd_exit, 0x001},
    {"z", cmd_z, 0x100},
};

// The entry a search begins at for each first character that has one.
struct start_entry {
    char first;
    const char *name;
};

// Each name must be spelled exactly as in the table and be the first row of its character; rows
// above it would never be found. A command with a new first character needs an entry here too.
const start_entry start_entries[] = {
    {'=', "="}, {'?', "?"}, {'|', "|"}, {'a', "alias"}, {'c', "copy"}, {'C', "Copy"},
    {'d', "delete"}, {'e', "edit"}, {'f', "from"}, {'F', "Followup"}, {'g', "group"},
    {'h', "headers"}, {'i', "if"}, {'l', "list"}, {'m', "mail"}, {'n', "next"},
    {'p', "print"}, {'P', "Print"}, {'q', "quit"}, {'r', "reply"}, {'R', "Reply"},
    {'s', "save"}, {'S', "Save"}, {'t', "type"}, {'T', "Type"}, {'u', "undelete"},
    {'v', "visual"}, {'w', "write"}, {'x', "xit"}, {'z', "z"},
};

// Returns the address of the row itself, not of a copy, because find_command steps on from it
// through the array.
const command_entry *entry_named(const char *name) {
    for (const command_entry &entry : commands)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

} // namespace

std::span<const command_entry> command_table() { return commands; }

const command_entry *find_command(const char *word) {
    const command_entry *start = nullptr;
    for (const start_entry &s : start_entries)
        if (s.first == word[0])
            start = entry_named(s.name);
    // An empty word ends here as well: its first character is the NUL, which has no start entry.
    if (start == nullptr)
        return nullptr;
    std::size_t length = std::strlen(word);
    const command_entry *end = commands + std::size(commands);
    // Only the length of the typed word is compared, so a name shorter than the word fails at its
    // NUL: "folders" passes over folder and reaches its own row. A name that is a prefix of an
    // earlier row could never be reached, even when typed in full, so it must come before the
    // longer one. Case counts: "r" gives reply, "R" Reply.
    for (const command_entry *entry = start; entry != end && entry->name[0] == word[0]; ++entry)
        if (std::strncmp(entry->name, word, length) == 0)
            return entry;
    return nullptr;
}

} // namespace mail
