/*
 * Turns encoded text into bytes and back in one pass over the input, without shared state. Both
 * quoted-printable decoders run decode_qp, where a flag selects the header form. Base64 works on
 * groups of 24 bits: the decoder collects four 6-bit values for three bytes, the encoder does the
 * reverse. Damaged input does not stop a decoder; only base64 reports it, through `valid`.
 */
#include "mail/mime/transfer_encodings.h"
#include "mail/mime/ascii_text.h"

namespace mail::mime {

namespace {

// The byte of "=XX" at `at` (which holds '='), or -1.
int escaped_byte(std::string_view text, std::size_t at) {
    // Both digits must lie inside the text: "=4" at the very end is no escape.
    if (at + 2 >= text.size())
        return -1;
    int high = hex_value(text[at + 1]), low = hex_value(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Where the line after a soft break at `at` (the '=') begins, or npos when
// the '=' is followed by something other than blanks and a line end.
std::size_t after_soft_break(std::string_view text, std::size_t at) {
    std::size_t next = at + 1;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
        ++next;
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        return next + 1;
    // The end of the text counts as a line end, so a last '=' disappears instead of being shown.
    return next == text.size() ? next : std::string_view::npos;
}

// An escape is tried before a soft break, and a '=' that is neither is copied alone, so the
// characters after it are read normally. The output is no longer than the input, which makes the
// reserved size enough.
std::string decode_qp(std::string_view text, bool header_form) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char c = text[at];
        if (c == '_' && header_form) {
            out += ' ';
            ++at;
        } else if (c != '=') {
            out += c;
            ++at;
        } else if (int byte = escaped_byte(text, at); byte >= 0) {
            out += static_cast<char>(byte);
            at += 3;
        } else if (std::size_t next = header_form ? std::string_view::npos : after_soft_break(text, at);
                   next != std::string_view::npos) {
            at = next;
        } else {
            out += c;
            ++at;
        }
    }
    return out;
}

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

} // namespace

std::string decode_quoted_printable(std::string_view text) { return decode_qp(text, false); }

std::string decode_q_word(std::string_view text) { return decode_qp(text, true); }

std::string decode_base64(std::string_view text, bool &valid) {
    valid = true;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned long group = 0;
    int count = 0;
    // A partial group at padding or at the end gives its whole bytes.
    auto finish_group = [&] {
        if (count == 1)
            valid = false;
        // Two characters hold 12 bits, so the shift is 4; three hold 18, so it is 10, and the
        // second byte follows at shift 2. "bG8" gives "lo" this way.
        if (count >= 2)
            out += static_cast<char>(group >> (6 * count - 8));
        if (count == 3)
            out += static_cast<char>(group >> 2);
        group = 0;
        count = 0;
    };
    for (char c : text) {
        int value = sextet(c);
        if (value >= 0) {
            group = (group << 6) | static_cast<unsigned long>(value);
            if (++count == 4) {
                out += static_cast<char>(group >> 16);
                out += static_cast<char>(group >> 8);
                out += static_cast<char>(group);
                group = 0;
                count = 0;
            }
        } else if (c == '=') {
            // The second '=' of a pair finds the count at 0 and changes nothing.
            finish_group();
        } else if (!is_space(c)) {
            // The character is skipped without ending the group, so the bits around it still join.
            valid = false;
        }
    }
    finish_group();
    return out;
}

std::string encode_base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::size_t n = bytes.size() - at < 3 ? bytes.size() - at : 3;
        unsigned long group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = (group << 8) | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        // n bytes fill n + 1 characters and '=' takes the rest: "a" becomes "YQ==".
        for (std::size_t i = 0; i < 4; ++i)
            out += i <= n ? alphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
    return out;
}

std::string encode_q_word(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // Unsigned, so that bytes above 127 give digit indexes from 0 to 15.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            out += '_';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            // '=', '?' and '_' come here too, so they cannot be taken for an escape, a delimiter
            // or a blank.
            out += '=';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

} // namespace mail::mime
