/*
 * Builds the complete text of an outgoing message as one string, in a mailbox form and an Internet
 * form. Both entry points take the body from the caller but the recipients and subject from the
 * shared message that outgoing() returns, so that must be filled in first. The header goes in
 * before the body is appended.
 */
#include "mail/message_text.h"

#include "mail/address_list.h"
#include "mail/login_name.h"
#include "mail/mime_headers.h"
#include "mail/sender_identity.h"

namespace mail {

namespace {

// The body as composed is as the user wrote it; in a mailbox no line of it
// may start a new message.
void append_escaped_body(std::string &text, std::string_view body) {
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = body.find('\n', at);
        // The newline stays with its line. Without the npos case, end would wrap to 0 and the loop
        // never finish. "Hi\nFrom me" gives 0-3, then 3-10, written as ">From me".
        end = end == std::string_view::npos ? body.size() : end + 1;
        if (body.substr(at, 5) == "From ")
            text += '>';
        text.append(body.substr(at, end - at));
        at = end;
    }
}

} // namespace

std::string header_block(const outgoing_message &message, list_form form, std::string_view body) {
    std::string text = format_address_list(message.to, "To: ", form);
    if (message.subject)
        text += "Subject: " + subject_field_text(*message.subject) + "\n";
    text += format_address_list(message.cc, "Cc: ", form);
    if (needs_mime_fields(body, message.subject))
        text += mime_field_lines();
    return text;
}

std::string delivered_text(std::string_view body, message_route route) {
    const outgoing_message &message = outgoing();
    std::string text = "From " + std::string(login_name()) + " " + sending_date();
    if (route == message_route::remote)
        text += " remote from " + local_system_name();
    text += '\n';
    text += header_block(message, message.form(), body);
    text += '\n';
    append_escaped_body(text, body);
    text += '\n';
    return text;
}

std::string internet_text(std::string_view body) {
    std::string text = header_block(outgoing(), list_form::commas, body);
    text += '\n';
    text.append(body);
    // The empty test comes first because back() needs a character.
    if (!body.empty() && body.back() != '\n')
        text += '\n';
    return text;
}

} // namespace mail
