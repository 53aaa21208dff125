// The reply commands: reply, respond and followup answer one message, to
// its sender and its recipients; Reply, Respond and Followup answer every
// selected message, to their senders only.  Every address they take comes
// from a message, so it is marked as such and can never select a command or
// a file at delivery.
#include <cstdio>
#include <cstring>
#include <string>

#include "mail/address_list.h"
#include "mail/aliases.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/login_name.h"
#include "mail/message_table.h"
#include "mail/mime_display.h"
#include "mail/program_state.h"
#include "mail/reply_addresses.h"
#include "mail/send_message.h"
#include "mail/text_lines.h"
#include "mail/variables.h"

namespace mail {

namespace {

bool converting_addresses() {
    const char *conv = string_value(VAR_CONV);
    return program.convert_addresses || (conv != nullptr && std::strcmp(conv, "internet") == 0);
}

bool is_alternate(const std::string &word) {
    for (const char *const *name = list_names(name_list::alternates); *name != nullptr; ++name)
        if (word == *name)
            return true;
    return false;
}

// The addresses of one To:, Cc: or Bcc: line, relative to the sender; the
// user's own names are left out.
void add_header_addresses(address_list &list, const std::string &text, const std::string &sender) {
    address_list words;
    add_addresses(words, text, address_origin::header);
    for (const address &word : words) {
        if ((!is_on(VAR_METOO) && word.text == login_name()) || is_alternate(word.text))
            continue;
        list.push_back(address{internet_address(reply_address(word.text, sender), converting_addresses()),
                               address_origin::header});
    }
}

std::string without_line_end(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

bool begins_with_re(const std::string &text) {
    return text.size() >= 4 && (text[0] == 'R' || text[0] == 'r') && (text[1] == 'E' || text[1] == 'e') &&
           text[2] == ':' && text[3] == ' ';
}

// Takes the sender, the subject (when none yet) and, answering everyone,
// the recipients from the header of one message.  The header is read up to
// its separator line, and never beyond the message itself.
void take_reply_header(const message_record &m, bool everyone) {
    outgoing_message &message = outgoing();
    std::string sender = m.sender != nullptr ? m.sender : "";
    if (m.sender != nullptr)
        message.to.push_back(address{internet_address(sender, converting_addresses()), address_origin::header});
    std::FILE *stream = message_stream(m);
    std::fseek(stream, m.offset, SEEK_SET);
    unsigned long header_lines = m.header_end != 0 ? m.header_end : m.lines;
    std::string line;
    for (unsigned long n = 0; n < header_lines && read_text_line(stream, line); ++n) {
        line = without_line_end(line);
        if (!message.subject && begins_with(line, "Subject: ")) {
            std::string subject = decoding_on() ? decoded_header_value(line.substr(9)) : line.substr(9);
            message.subject = begins_with_re(subject) ? subject : "Re: " + subject;
        }
        if (!everyone)
            continue;
        if (begins_with(line, "To: "))
            add_header_addresses(message.to, line.substr(4), sender);
        else if (begins_with(line, "Cc: "))
            add_header_addresses(message.cc, line.substr(4), sender);
        else if (begins_with(line, "Bcc: "))
            add_header_addresses(message.bcc, line.substr(5), sender);
    }
}

void show_reply_header() {
    const outgoing_message &message = outgoing();
    print_address_list(message.to, "To: ", stdout, message.form());
    if (message.subject)
        std::printf("Subject: %s\n", message.subject->c_str());
    print_address_list(message.cc, "Cc: ", stdout, message.form());
    if (message.subject || !is_on(VAR_ASKSUB))
        std::fputc('\n', stdout);
}

int reply(bool senders_only) {
    clear_outgoing();
    unsigned taken = 0;
    for (unsigned number = 1; number <= message_count(); ++number) {
        const message_record &m = *message_at(number);
        if (!is_selected(m))
            continue;
        if (!senders_only && ++taken > 1) {
            std::fputs("Sorry, can't reply to multiple messages at once\n", stdout);
            clear_outgoing();
            return RESULT_ERROR;
        }
        take_reply_header(m, !senders_only);
    }
    show_reply_header();
    std::optional<std::string> subject = outgoing().subject;
    set_mode('s');
    int result = send_message(subject ? subject->c_str() : nullptr);
    set_mode('r');
    return result != 0 ? RESULT_ERROR : RESULT_DONE;
}

} // namespace

int cmd_reply(int) { return reply(false); }
int cmd_Reply(int) { return reply(true); }

} // namespace mail
