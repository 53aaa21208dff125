// Sending one message: composing it, delivering it to every recipient with
// aliases expanded one level deep, recording a copy, and keeping the text
// in DEAD when anything went wrong.
#include "mail/sending.h"

#include <cstdio>
#include <string>

#include "mail/address_list.h"
#include "mail/aliases.h"
#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/compose.h"
#include "mail/delivery.h"
#include "mail/login_name.h"
#include "mail/mailbox.h"
#include "mail/program_state.h"
#include "mail/send_message.h"
#include "mail/tilde_escapes.h"
#include "mail/variables.h"

namespace mail {

namespace {

// Every address of one list; the members of the user's alias of that name
// instead, which the user typed and so may name commands or files.
int deliver_list(const address_list &list, const std::string &body) {
    int result = 0;
    for (const address &recipient : list) {
        char *const *members = alias_members(recipient.text.c_str());
        if (members == nullptr) {
            result |= deliver(recipient, body);
            continue;
        }
        for (; *members != nullptr; ++members)
            result |= deliver(address{*members, address_origin::typed}, body);
    }
    return result;
}

} // namespace

std::string record_path() {
    constexpr std::size_t LONGEST_PATH = 64;
    std::string record = string_value(VAR_RECORD);
    if (!is_on(VAR_OUTFOLDER) || !string_is_set(VAR_FOLDER) || is_absolute_path(record.c_str()))
        return record;
    std::string path = folder_directory() + "/" + record;
    return path.size() <= LONGEST_PATH ? path : record;
}

int send_message(const char *subject) {
    login_name();   // without LOGNAME, end before the user types the message
    int result = compose(subject) != 0 ? 1 : 0;
    if (result == 0) {
        std::string body = composed_text();
        const outgoing_message &message = outgoing();
        result |= deliver_list(message.to, body);
        result |= deliver_list(message.cc, body);
        result |= deliver_list(message.bcc, body);
        if (string_is_set(VAR_RECORD))
            deliver_record(record_path().c_str(), body);
    }
    clear_outgoing();
    if (composition_file() != nullptr) {
        if (result != 0)
            write_message(string_value(VAR_DEAD));
        close_composition_file();
    }
    return result;
}

int send_to(char *const *words, const char *subject) {
    for (; *words != nullptr; ++words)
        outgoing().to.push_back(address{*words, address_origin::typed});
    return send_message(subject);
}

int cmd_mail(int) {
    char **words = remaining_words();
    if (words[0] == nullptr) {
        std::fputs("Usage: mail name ...\n", stdout);
        return RESULT_ERROR;
    }
    set_mode('s');
    int result = send_to(words, nullptr);
    set_mode('r');
    return result != 0 ? RESULT_ERROR : RESULT_DONE;
}

} // namespace mail
