// One command line: comments, shell escapes, message-list lines, and
// commands found by the abbreviation rule, checked against their flags.
#include <cstdio>
#include <cstring>
#include <string>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/conditionals.h"
#include "mail/interpreter.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "runtime/errors.h"
#include "runtime/process.h"

namespace mail {

namespace {

// The test for '\0' is needed because strchr also matches the string's terminator. '0' is not in
// the set, so a word starting with it is looked up as a command.
bool starts_message_list(char c) { return c != '\0' && std::strchr("$*+-./123456789:^", c) != nullptr; }

int shell_escape(const char *line, bool from_file) {
    if (from_file) {
        std::printf("Command \"%s\" is illegal in file.\n", "!");
        return RESULT_ERROR;
    }
    // Drops the '!' and the trailing newline. The result of the command is ignored, so a failing
    // one still counts as done.
    std::string command = line + 1;
    if (!command.empty() && command.back() == '\n')
        command.pop_back();
    std::fflush(stdout);
    rt::system(command.c_str());
    return RESULT_DONE;
}

// A line whose first word selects messages shows them as `type` does.
int show_list_line(const char *word) {
    // Marks made before the failure are cleared too, so they cannot leak into the next command.
    if (select_element(word, false) != RESULT_DONE) {
        clear_marks();
        return RESULT_ERROR;
    }
    // The handler is called directly, without refused() or parse_message_list(), since the marks
    // are already set. The table must contain "type", as the lookup is not tested.
    const command_entry &type = *find_command("type");
    const char *saved_name = rt::program_name;
    rt::program_name = type.name;
    int result = type.handler(type.flags);
    rt::program_name = saved_name;
    clear_marks();
    return result;
}

// The flag checks; 0 to run the command.
int refused(const command_entry &entry, const char *word, bool from_file) {
    // The command word has been read by now, so only its arguments count. The first check that
    // fails decides the message.
    if ((entry.flags & CMD_NO_ARGUMENTS) && rest_has_word()) {
        std::printf("Extra arguments after \"%s\" command\n", word);
        return RESULT_ERROR;
    }
    if ((entry.flags & CMD_NEEDS_MAILBOX) && !mailbox_loaded()) {
        std::printf("Command \"%s\": may not execute while sending\n", word);
        return RESULT_ERROR;
    }
    if (from_file && (entry.flags & CMD_NOT_IN_FILE)) {
        std::printf("Command \"%s\" is illegal in file.\n", word);
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

int run_entry(const command_entry &entry) {
    const char *saved_name = rt::program_name;
    rt::program_name = entry.name;
    int result;
    // The handler finds its messages through the marks set here, so it runs only if the list
    // parsed. The marks are cleared either way.
    if (entry.flags & (CMD_MESSAGE_LIST | CMD_LIST_AND_WORD)) {
        result = parse_message_list(entry.flags);
        if (result == RESULT_DONE)
            result = entry.handler(entry.flags);
        clear_marks();
    } else {
        result = entry.handler(entry.flags);
    }
    rt::program_name = saved_name;
    return result;
}

} // namespace

int run_command(const char *line, bool from_file) {
    if (line[0] == '#')
        return RESULT_DONE;
    if (line[0] == '!')
        return shell_escape(line, from_file);
    begin_command_line(line);
    std::string word;
    if (const char *first = next_word())
        word = first;
    else if (from_file)
        return RESULT_DONE;   // blank lines in command files are only spacing
    else
        word = "+";
    if (starts_message_list(word[0]))
        return skipping_commands() ? RESULT_DONE : show_list_line(word.c_str());
    if (word == "z+" || word == "z-") {
        // The page commands run together with their sign, as readers type them.
        std::string spaced = "z " + word.substr(1) + " " + rest_of_line();
        return run_command(spaced.c_str(), from_file);
    }
    const command_entry *entry = find_command(word.c_str());
    if (entry == nullptr) {
        std::printf("Unknown command \"%s\"\n", word.c_str());
        return RESULT_ERROR;
    }
    if (int result = refused(*entry, word.c_str(), from_file))
        return result;
    if (skipping_commands() && entry->handler != cmd_else && entry->handler != cmd_endif)
        return RESULT_DONE;
    return run_entry(*entry);
}

} // namespace mail
