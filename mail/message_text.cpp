#include "mail/message_text.h"

#include "mail/address_list.h"
#include "mail/login_name.h"
#include "mail/sender_identity.h"

namespace mail {

namespace {

// Typed lines are escaped as they are read; text read from files, commands
// or an editor is escaped here, so no body line can start a new message.
void append_escaped_body(std::string &text, std::string_view body) {
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = body.find('\n', at);
        end = end == std::string_view::npos ? body.size() : end + 1;
        if (body.substr(at, 5) == "From ")
            text += '>';
        text.append(body.substr(at, end - at));
        at = end;
    }
}

} // namespace

std::string delivered_text(std::string_view body, message_route route) {
    const outgoing_message &message = outgoing();
    std::string text = "From " + std::string(login_name()) + " " + sending_date();
    if (route == message_route::remote)
        text += " remote from " + local_system_name();
    text += '\n';
    text += format_address_list(message.to, "To: ");
    if (message.subject)
        text += "Subject: " + *message.subject + "\n";
    text += format_address_list(message.cc, "Cc: ");
    text += '\n';
    append_escaped_body(text, body);
    text += '\n';
    return text;
}

} // namespace mail
