// The escape table of the composer.  Each handler gets the text after the
// escape letter (with the line's newline) and answers like run_escape.
#include "mail/tilde_escapes.h"

#include <cstdio>

#include "mail/address_list.h"
#include "mail/compose.h"
#include "mail/escape_help.h"
#include "mail/interpreter.h"
#include "mail/variables.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

using escape_handler = escape_result (*)(const std::string &argument);

// Takes off one final newline at most; text without one comes back unchanged.
std::string without_newline(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A newline does not count as a blank here, so " \n" gives "\n" and not an empty string. Callers
// that test for a missing argument must first use first_word or without_newline.
std::string skip_blanks(const std::string &text) {
    std::size_t at = text.find_first_not_of(" \t");
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::string first_word(const std::string &text) {
    std::string rest = skip_blanks(text);
    // With no separator after the word, find_first_of gives npos and substr takes the whole rest.
    // An argument of only blanks and a newline gives an empty word, which the handlers test for.
    return rest.substr(0, rest.find_first_of(" \t\n"));
}

// Writes a text as a line of the message and shows it.
void insert_line(const char *text) {
    std::FILE *file = composition_file();
    // The text must go after everything written so far, wherever the file was last positioned. C
    // also asks for a seek when a stream turns from reading to writing.
    std::fseek(file, 0, SEEK_END);
    std::fprintf(file, "%s\n", text);
    std::printf("%s\n", text);
}

escape_result shell_escape(const std::string &argument) {
    // Without the flush, text still held in the buffer could appear after the output of the
    // command.
    std::fflush(stdout);
    rt::system(without_newline(argument).c_str());
    std::fputs("!", stdout);
    return ESCAPE_GO_ON;
}

escape_result end_of_input(const std::string &) { return ESCAPE_END_OF_INPUT; }

// Serves both ~: and ~_. The answer is to go on, whatever the command did.
escape_result mail_command(const std::string &argument) {
    run_command(argument.c_str(), true);
    return ESCAPE_GO_ON;
}

escape_result help(const std::string &) {
    std::fputs(ESCAPE_HELP_TEXT, stdout);
    return ESCAPE_GO_ON;
}

// The variable is a template argument because the table holds plain function pointers, which
// cannot carry data. An unset variable inserts nothing and says nothing.
template <string_variable variable> escape_result insert_signature(const std::string &) {
    if (string_is_set(variable))
        insert_line(string_value(variable));
    return ESCAPE_GO_ON;
}

// The member pointer picks the list, so ~t, ~c and ~b share this code.
template <address_list outgoing_message::*list> escape_result add_recipients(const std::string &argument) {
    add_addresses(outgoing().*list, argument, address_origin::typed);
    return ESCAPE_GO_ON;
}

escape_result read_dead_letter(const std::string &) {
    // An unset DEAD is passed as "" because a string cannot be made from a null pointer.
    read_into_message(string_value(VAR_DEAD) != nullptr ? string_value(VAR_DEAD) : "");
    return ESCAPE_GO_ON;
}

template <bool visual> escape_result edit(const std::string &) {
    // A false answer from edit_message gives up the whole message, not just the edit.
    return edit_message(visual) ? ESCAPE_GO_ON : ESCAPE_ABANDON;
}

template <bool indent> escape_result interpolate_messages(const std::string &argument) {
    interpolate(argument, indent);
    std::fputs("(continue)\n", stdout);
    return ESCAPE_GO_ON;
}

escape_result prompt_headers(const std::string &) {
    header_prompts();
    return ESCAPE_GO_ON;
}

escape_result insert_variable(const std::string &argument) {
    const char *text = variable_text(first_word(argument).c_str());
    // Unset and empty variables are treated alike, so an empty one does not add a blank line.
    if (text != nullptr && text[0] != '\0')
        insert_line(text);
    return ESCAPE_GO_ON;
}

escape_result print_message(const std::string &) {
    const outgoing_message &message = outgoing();
    std::fputs("----------\nMessage contains ...\n", stdout);
    print_address_list(message.to, "To: ", stdout, message.form());
    // The subject is optional, and its line is left out when none was given.
    if (message.subject)
        std::printf("Subject: %s\n", message.subject->c_str());
    print_address_list(message.cc, "Cc: ", stdout, message.form());
    // Blind recipients are shown to the writer here, although the transport text leaves them out.
    print_address_list(message.bcc, "Bcc: ", stdout, message.form());
    std::fputc('\n', stdout);
    write_message(nullptr);
    std::fputs("(continue)\n", stdout);
    return ESCAPE_GO_ON;
}

escape_result quit_saving(const std::string &) { return ESCAPE_ABANDON_SAVING; }

escape_result read_file(const std::string &argument) {
    std::string rest = skip_blanks(argument);
    // After "!" the whole rest is handed on, since a command may hold blanks. Otherwise only the
    // first word counts: "~r  notes old" reads "notes".
    if (!rest.empty() && rest[0] == '!') {
        read_into_message(rest);
        return ESCAPE_GO_ON;
    }
    std::string name = first_word(rest);
    if (name.empty())
        std::fputs("Missing file name\n", stdout);
    else
        read_into_message(name);
    return ESCAPE_GO_ON;
}

escape_result set_subject(const std::string &argument) {
    // Blanks inside the subject are kept: "~s  lunch at noon" sets "lunch at noon". With nothing
    // after ~s the old subject stays.
    std::string subject = without_newline(skip_blanks(argument));
    if (!subject.empty())
        outgoing().subject = subject;
    return ESCAPE_GO_ON;
}

escape_result write_file(const std::string &argument) {
    // Only the first word is the file name; anything after it is ignored.
    std::string name = first_word(argument);
    if (name.empty())
        std::fputs("Missing file name\n", stdout);
    else
        write_message(name.c_str());
    std::fputs("(continue)\n", stdout);
    return ESCAPE_GO_ON;
}

escape_result abandon(const std::string &) { return ESCAPE_ABANDON; }

escape_result pipe_message(const std::string &) {
    std::fputs("Not yet implemented\n", stdout);
    return ESCAPE_GO_ON;
}

struct escape_entry {
    char letter;
    escape_handler handler;
};

// Searched from the top for an exact letter, so capitals matter (~A and ~a differ) and a second
// entry for a letter would never be reached.
constexpr escape_entry ESCAPES[] = {
    {'!', shell_escape},
    {'.', end_of_input},
    {':', mail_command},
    {'_', mail_command},
    {'?', help},
    {'A', insert_signature<VAR_SIGN_CAPITAL>},
    {'a', insert_signature<VAR_SIGN>},
    {'b', add_recipients<&outgoing_message::bcc>},
    {'c', add_recipients<&outgoing_message::cc>},
    {'d', read_dead_letter},
    {'e', edit<false>},
    {'f', interpolate_messages<false>},
    {'h', prompt_headers},
    {'i', insert_variable},
    {'m', interpolate_messages<true>},
    {'p', print_message},
    {'q', quit_saving},
    {'r', read_file},
    {'<', read_file},
    {'s', set_subject},
    {'t', add_recipients<&outgoing_message::to>},
    {'v', edit<true>},
    {'w', write_file},
    {'x', abandon},
    {'|', pipe_message},
};

} // namespace

// `line` is what follows the escape character, starting with the command letter.
escape_result run_escape(const std::string &line) {
    const char *escape = string_value(VAR_ESCAPE);
    // Only the first character of the variable counts, and "~" is used when it is unset.
    char escape_character = escape != nullptr ? escape[0] : '~';
    char letter = line.empty() ? '\0' : line[0];
    // A doubled escape character stands for itself: "~~x" puts "~x" into the message. This is
    // tested before the table, so it also holds when the escape character is one of the command
    // letters.
    if (letter == escape_character) {
        std::FILE *file = composition_file();
        std::fseek(file, 0, SEEK_END);
        // Written by length, so a NUL inside the line does not cut it short.
        std::fwrite(line.data(), 1, line.size(), file);
        return ESCAPE_GO_ON;
    }
    // An empty line gives the letter '\0', which no entry has, so substr(1) is reached only with
    // at least one character.
    for (const escape_entry &entry : ESCAPES)
        if (entry.letter == letter)
            return entry.handler(line.substr(1));
    // The whole line is quoted back: "~zoo" is reported as "~zoo", without its newline so that the
    // message stays on one line.
    std::printf("Unknown command \"%c%s\".  Type %c? for help.\n", escape_character, without_newline(line).c_str(),
                escape_character);
    return ESCAPE_GO_ON;
}

} // namespace mail
