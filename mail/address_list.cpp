// The recipient lists, their splitting into words and their header form.
#include "mail/address_list.h"

namespace mail {

// Keeps the process's one outgoing message and converts between address text and address lists.
// add_addresses cuts its input with blank_separated_words and tags each word with the caller's
// origin; format_address_list folds a list into header lines, and print_address_list writes that
// text to a stream. The message is a function-local static built on first use, so changes made
// through the returned reference are seen by later callers.
outgoing_message &outgoing() {
    static outgoing_message message;
    return message;
}

void clear_outgoing() {
    outgoing_message &message = outgoing();
    message.to.clear();
    message.cc.clear();
    message.bcc.clear();
    message.subject.reset();
    message.internet_recipients = false;
}

namespace {

bool is_word_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

} // namespace

std::vector<std::string> blank_separated_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_word_separator(text[at]))
            ++at;
        std::size_t start = at;
        while (at < text.size() && !is_word_separator(text[at]))
            ++at;
        // Separators at the end of the text leave `at` equal to `start`, so "a b " gives two words
        // and no empty third.
        if (at > start)
            words.emplace_back(text.substr(start, at - start));
    }
    return words;
}

void add_addresses(address_list &list, std::string_view text, address_origin origin) {
    for (std::string &word : blank_separated_words(text))
        list.push_back(address{std::move(word), origin});
}

std::string format_address_list(const address_list &list, std::string_view label, list_form form) {
    constexpr std::size_t FOLD_COLUMN = 72;
    std::string text;
    std::size_t column = 0;
    bool broken = false;
    for (const address &entry : list) {
        if (column != 0 && form == list_form::commas) {
            text += ',';
            ++column;
        }
        // An address at the start of a line stays there however long it is:
        // breaking before it would write an empty line, which ends a header.
        if (column != 0 && column + entry.text.size() >= FOLD_COLUMN) {
            // The test leaves out the joining blank: from column 60, 11 characters give 71 and
            // stay, ending at column 72, while 12 start a new line. A comma was added before the
            // test, so it ends the old line.
            text += '\n';
            column = 0;
            broken = true;
        }
        if (column == 0) {
            text += broken ? std::string(label.size(), ' ') : std::string(label);
            column = label.size();
        } else {
            text += ' ';
            ++column;
        }
        text += entry.text;
        column += entry.text.size();
    }
    if (column != 0)
        text += '\n';
    return text;
}

void print_address_list(const address_list &list, std::string_view label, std::FILE *stream, list_form form) {
    std::string text = format_address_list(list, label, form);
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace mail
