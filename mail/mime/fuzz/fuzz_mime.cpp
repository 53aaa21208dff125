// Fuzzes the MIME reader with any bytes as a message: reading its parts,
// decoding its header words and content fields, laying out its view (HTML
// as text), decoding every part and encoding the subject again.  Nothing
// may crash or read outside the message, and what comes out stays within a
// small multiple of what went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mail/mime/content_fields.h"
#include "mail/mime/encoded_words.h"
#include "mail/mime/header_fields.h"
#include "mail/mime/html_text.h"
#include "mail/mime/message_parts.h"
#include "mail/mime/message_view.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A part line (about 40 characters) may stand for a part of a few bytes
// ("--b\n" and an empty line); a charset may turn a byte into three.
constexpr std::size_t growth = 16;
constexpr std::size_t slack = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    // An owned copy of exactly the input, so reading past it is caught.
    std::string text(reinterpret_cast<const char *>(data), size);
    std::size_t bound = growth * size + slack;
    for (const char *charset : {"UTF-8", "ISO-8859-1"}) {
        mail::mime::message_part root = mail::mime::read_message(text, charset);
        std::size_t shown = 0;
        for (const mail::mime::view_piece &piece : mail::mime::message_view(root, charset))
            shown += piece.what == mail::mime::view_piece::kind::html ? mail::mime::html_to_text(piece.text).size()
                                                                       : piece.text.size();
        check(shown <= bound);
        std::size_t decoded = 0, header = 0;
        mail::mime::for_each_part(root, [&](const mail::mime::message_part &part) {
            bool valid;
            // A multipart's body holds its parts: leaves are counted once each.
            if (part.parts.empty())
                decoded += mail::mime::decoded_body(part, valid).size();
            check(part.body.data() >= text.data() && part.body.data() + part.body.size() <= text.data() + text.size());
            for (const mail::mime::header_field &field : part.headers.fields()) {
                header += mail::mime::decode_header_text(field.value, charset).size();
                header += mail::mime::read_content_field(field.value, charset).parameters.size();
            }
        });
        check(decoded <= bound && header <= bound);
    }
    std::string subject = mail::mime::encode_header_text(text.substr(0, 200), "UTF-8");
    check(subject.size() <= 16 * 200 + slack);
    return 0;
}
