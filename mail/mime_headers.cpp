/*
 * Scans outgoing text for bytes above 127, and builds the MIME fields and the encoded subject from
 * the same terminal_charset(), so both name one charset.
 */
#include "mail/mime_headers.h"

#include "mail/mime/encoded_words.h"
#include "mail/terminal_text.h"

namespace mail {

namespace {

bool eight_bit(std::string_view text) {
    // Where char is signed, 0xE9 reads as -23, hence the cast.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return true;
    return false;
}

} // namespace

bool needs_mime_fields(std::string_view body, const std::optional<std::string> &subject) {
    return eight_bit(body) || (subject && eight_bit(*subject));
}

std::string mime_field_lines() {
    return "MIME-Version: 1.0\nContent-Type: text/plain; charset=" + terminal_charset() +
           "\nContent-Transfer-Encoding: 8bit\n";
}

std::string subject_field_text(const std::string &subject) {
    return mime::encode_header_text(subject, terminal_charset());
}

} // namespace mail
