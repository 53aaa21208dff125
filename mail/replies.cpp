// The reply commands: reply, respond and followup answer one message, to
// its sender and its recipients; Reply, Respond and Followup answer every
// selected message, to their senders only.  The sender is the message's
// Reply-To:, else its From:, else the sender of its "From " line; header
// fields are read with their continuation lines and their addresses as
// header_addresses.h takes them.  Every address they take comes from a
// message, so it is marked as such and can never select a command or a file
// at delivery.
#include <cstdio>
#include <cstring>
#include <string>

#include "mail/address_list.h"
#include "mail/aliases.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/header_addresses.h"
#include "mail/login_name.h"
#include "mail/message_table.h"
#include "mail/mime/header_fields.h"
#include "mail/mime_display.h"
#include "mail/program_state.h"
#include "mail/reply_addresses.h"
#include "mail/send_message.h"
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

// Adds an address taken from the answered message, unless the reply
// already goes to it: an answer reaches each address once.
void add_answer_address(address_list &list, std::string text) {
    outgoing_message &message = outgoing();
    for (const address_list *taken : {&message.to, &message.cc, &message.bcc})
        for (const address &entry : *taken)
            if (entry.text == text)
                return;
    list.push_back(address{std::move(text), address_origin::header});
}

// The addresses of every field of that name; the reply shows and writes
// its lists with commas once any of them was an Internet address list.
std::vector<std::string> field_addresses(const mime::header_fields &fields, std::string_view name) {
    std::vector<std::string> found;
    for (const mime::header_field *field : fields.find_all(name)) {
        std::vector<std::string> addresses = header_addresses(field->value);
        if (!addresses.empty() && is_internet_list(field->value))
            outgoing().internet_recipients = true;
        found.insert(found.end(), addresses.begin(), addresses.end());
    }
    return found;
}

// Whom the answer goes to: the Reply-To: addresses, else the From: ones,
// else the sender of the "From " line.
void add_sender(const mime::header_fields &fields, const std::string &sender) {
    std::vector<std::string> answer = field_addresses(fields, "Reply-To");
    if (answer.empty())
        answer = field_addresses(fields, "From");
    if (answer.empty() && !sender.empty())
        answer.push_back(sender);
    for (const std::string &text : answer)
        add_answer_address(outgoing().to, internet_address(text, converting_addresses()));
}

// The recipients of one To:, Cc: or Bcc: field, a bare name made relative
// to the sender; the user's own names are left out.
void add_recipients(address_list &list, const mime::header_fields &fields, std::string_view name,
                    const std::string &sender) {
    for (const std::string &bare : field_addresses(fields, name)) {
        if ((!is_on(VAR_METOO) && bare == login_name()) || is_alternate(bare))
            continue;
        add_answer_address(list, internet_address(reply_address(bare, sender), converting_addresses()));
    }
}

bool begins_with_re(const std::string &text) {
    return text.size() >= 4 && (text[0] == 'R' || text[0] == 'r') && (text[1] == 'E' || text[1] == 'e') &&
           text[2] == ':' && text[3] == ' ';
}

// Takes the answer's address, the subject (when none yet) and, answering
// everyone, the recipients from the header of one message.
void take_reply_header(const message_record &m, bool everyone) {
    outgoing_message &message = outgoing();
    std::string sender = m.sender != nullptr ? m.sender : "";
    mime::header_fields fields = stored_header_fields(m);
    add_sender(fields, sender);
    if (!message.subject && fields.find("Subject") != nullptr) {
        std::string subject(fields.value_of("Subject"));
        if (decoding_on())
            subject = decoded_header_value(subject);
        message.subject = begins_with_re(subject) ? subject : "Re: " + subject;
    }
    if (!everyone)
        return;
    add_recipients(message.to, fields, "To", sender);
    add_recipients(message.cc, fields, "Cc", sender);
    add_recipients(message.bcc, fields, "Bcc", sender);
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
