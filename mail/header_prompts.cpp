// The ~h dialogue: each of To, Subject, Cc and Bcc shown as editable text
// and read back through the line editor.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "mail/address_list.h"
#include "mail/interrupts.h"
#include "mail/line_editor.h"
#include "mail/tilde_escapes.h"

namespace mail {

namespace {

// The list as editable text: every address followed by a blank.
std::string list_text(const address_list &list) {
    std::string text;
    for (const address &entry : list)
        text += entry.text + " ";
    return text;
}

// Words the user left as they were keep their origin, so a header address
// accepted with a bare Enter still cannot name a command or a file.
void refill_list(address_list &list, const std::string &edited) {
    address_list before = std::move(list);
    list.clear();
    add_addresses(list, edited, address_origin::typed);
    for (address &entry : list) {
        auto same = std::find_if(before.begin(), before.end(), [&](const address &old) { return old.text == entry.text; });
        if (same != before.end()) {
            entry.origin = same->origin;
            before.erase(same);
        }
    }
}

std::string edit_field(const char *label, const std::string &text) {
    std::fputs(label, stdout);
    std::fputs(text.c_str(), stdout);
    return edit_line(text, keyboard(), stdout);
}

} // namespace

void header_prompts() {
    outgoing_message &message = outgoing();
    auto edit_subject = [&] {
        std::string subject = edit_field("Subject: ", message.subject.value_or(""));
        if (!subject.empty() && subject.back() == '\n')
            subject.pop_back();
        if (!subject.empty())
            message.subject = subject;
    };
    const std::function<void()> fields[] = {
        [&] { refill_list(message.to, edit_field("To: ", list_text(message.to))); },
        edit_subject,
        [&] { refill_list(message.cc, edit_field("Cc: ", list_text(message.cc))); },
        [&] { refill_list(message.bcc, edit_field("Bcc: ", list_text(message.bcc))); },
    };
    // Held from the first field to the last, so keys typed ahead of a
    // prompt are kept for it; an interrupt ends the dialogue (the composer
    // then kills the letter).
    keyboard_hold held;
    for (const std::function<void()> &field : fields) {
        field();
        if (interrupt_pending())
            return;
    }
    std::fputs("(continue)\n", stdout);
}

} // namespace mail
