// The recipient lists of the message being sent (To, Cc, Bcc) and the
// subject: filled by the sending side and the reply commands before
// composing, changed by the escapes, read by delivery, emptied after every
// sending.  Owned by the sending side.
//
// Every address remembers where it came from.  Only an address the user
// typed (command line, `mail` command, ~t ~c ~b ~h, members of the user's
// aliases) may select a command or a file at delivery; an address taken
// from a message header never does, since anyone who can send mail writes
// those.  The lists grow as needed: no address is ever dropped.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

enum class address_origin { typed, header };

struct address {
    std::string text;
    address_origin origin = address_origin::typed;
};

using address_list = std::vector<address>;

// How a list is written in a header: blank-separated words (mail's own
// form), or addresses separated by commas (the Internet form).
enum class list_form { words, commas };

struct outgoing_message {
    address_list to, cc, bcc;
    std::optional<std::string> subject;
    // Recipients taken from Internet address lists (a reply): the lists are
    // shown and written with commas.
    bool internet_recipients = false;

    list_form form() const { return internet_recipients ? list_form::commas : list_form::words; }
};

// The message being composed or sent; one per process.
outgoing_message &outgoing();

// Empties the three lists and drops the subject.
void clear_outgoing();

// The words of the text, split at blanks, tabs and newlines.
std::vector<std::string> blank_separated_words(std::string_view text);

// Appends every word of the text.
void add_addresses(address_list &list, std::string_view text, address_origin origin);

// Writes the list as a header field: the label, the addresses separated by
// blanks (or by a comma and a blank), a new line (indented by the label's
// width) before an address that would reach column 72, and a final
// newline.  Nothing for an empty list.
std::string format_address_list(const address_list &list, std::string_view label, list_form form = list_form::words);
void print_address_list(const address_list &list, std::string_view label, std::FILE *stream,
                        list_form form = list_form::words);

} // namespace mail
