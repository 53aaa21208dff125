// The current command line and its word splitter.  The line is kept in one
// buffer; taking a word ends it with a NUL in place, so every word handed
// out stays valid until the next line begins.
#include "mail/command_line.h"

#include <cstring>
#include <string>
#include <vector>

namespace mail {

namespace {

std::string buffer;
std::size_t position = 0;
std::vector<char *> words;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

} // namespace

void begin_command_line(const char *text) {
    buffer.assign(text);
    buffer.push_back('\0');   // room for the NUL that ends the last word
    position = 0;
}

char *next_word() {
    while (position < buffer.size() && is_separator(buffer[position]))
        ++position;
    if (position >= buffer.size() || buffer[position] == '\0')
        return nullptr;
    char *word = &buffer[position];
    while (position < buffer.size() && buffer[position] != '\0' && !is_separator(buffer[position]))
        ++position;
    if (position < buffer.size())
        buffer[position++] = '\0';
    return word;
}

const char *rest_of_line() { return position < buffer.size() ? buffer.c_str() + position : ""; }

bool rest_has_word() {
    for (const char *c = rest_of_line(); *c; ++c)
        if (!is_separator(*c))
            return true;
    return false;
}

char **remaining_words() {
    words.clear();
    while (char *word = next_word())
        words.push_back(word);
    words.push_back(nullptr);
    return words.data();
}

int count_words(char *const *list) {
    int count = 0;
    while (list[count] != nullptr)
        ++count;
    return count;
}

} // namespace mail
