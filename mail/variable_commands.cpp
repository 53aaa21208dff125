// set, unset and echo.
#include <cstdio>
#include <cstring>
#include <string>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/variables.h"

namespace mail {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One name or name=value of the `set` text from `at`; advances `at`.
int set_one(const std::string &text, std::size_t &at) {
    std::size_t start = at;
    while (at < text.size() && !is_blank(text[at]) && text[at] != '=')
        ++at;
    std::string name = text.substr(start, at - start);
    // A bare name passes a null value, which set_variable tells apart from the empty text that
    // "name=" produces.
    if (at >= text.size() || text[at] != '=') {
        while (at < text.size() && !is_blank(text[at]))
            ++at;
        return set_variable(name.c_str(), nullptr);
    }
    ++at;
    std::string value;
    if (at < text.size() && text[at] == '"') {
        // In sign="a b" crt=24 the quotes stand at 5 and 9, so the value is the 3 characters from
        // 6 and `at` becomes 10. Without a closing quote the value runs to the end of the text,
        // blanks included.
        std::size_t close = text.find('"', at + 1);
        std::size_t end = close == std::string::npos ? text.size() : close;
        value = text.substr(at + 1, end - at - 1);
        at = close == std::string::npos ? text.size() : close + 1;
    } else {
        std::size_t end = at;
        while (end < text.size() && !is_blank(text[end]))
            ++end;
        value = text.substr(at, end - at);
        at = end;
    }
    return set_variable(name.c_str(), value.c_str());
}

// Writes one echo word with its backslash escapes; false when it held \c
// (which writes nothing and drops the final newline).
bool echo_word(const char *word) {
    bool newline = true;
    for (const char *c = word; *c; ++c) {
        if (*c != '\\') {
            std::putchar(*c);
            continue;
        }
        char e = *++c;
        // Leaving the loop here also keeps its ++c from stepping past the terminator.
        if (e == '\0')
            break;   // a backslash ending the word writes nothing
        if (e >= '0' && e <= '7') {
            int value = e - '0';
            // Takes at most three octal digits in all: \101 goes 1, 8, 65 and writes 'A', while
            // \0101 stops at 8 and leaves the last 1 as ordinary text.
            for (int digits = 1; digits < 3 && c[1] >= '0' && c[1] <= '7'; ++digits)
                value = value * 8 + (*++c - '0');
            std::putchar(value);
            continue;
        }
        // Pairs of an escape letter and the character it writes. Only a match at an even offset is
        // a letter; a control character after the backslash matches at an odd one and is written
        // as itself, like any character not in the table.
        const char *escapes = "b\bf\fn\nr\rt\tv\v";
        const char *found = std::strchr(escapes, e);
        if (e == 'c')
            newline = false;
        else
            std::putchar(found && (found - escapes) % 2 == 0 ? found[1] : e);
    }
    return newline;
}

} // namespace

int cmd_set(int) {
    std::string text = rest_of_line();
    text = text.substr(0, text.find('\n'));
    std::size_t at = 0;
    int result = RESULT_DONE;
    bool any = false;
    for (;;) {
        while (at < text.size() && is_blank(text[at]))
            ++at;
        if (at >= text.size())
            break;
        any = true;
        // `at` stands on a non-blank here, so each call consumes at least one character and the
        // loop ends. A failing item only marks the result; the items after it are still set.
        if (set_one(text, at) != RESULT_DONE)
            result = RESULT_ERROR;
    }
    if (!any)
        list_variables();
    return result;
}

int cmd_unset(int) {
    char **words = remaining_words();
    if (words[0] == nullptr) {
        std::fputs("Usage: unset variable ...\n", stdout);
        return RESULT_ERROR;
    }
    int result = RESULT_DONE;
    for (char **word = words; *word; ++word)
        if (unset_variable(*word) != RESULT_DONE)
            result = RESULT_ERROR;
    return result;
}

int cmd_echo(int) {
    char **words = remaining_words();
    bool newline = true;
    for (char **word = words; *word; ++word) {
        if (word != words)
            std::putchar(' ');
        // echo_word stands first in the && so that the words after one with \c are still written.
        newline = echo_word(*word) && newline;
    }
    if (newline)
        std::putchar('\n');
    return RESULT_DONE;
}

} // namespace mail
