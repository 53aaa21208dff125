#include "mail/mime/encoded_words.h"
#include "mail/mime/ascii_text.h"

#include <vector>

#include "mail/mime/charset_conversion.h"
#include "mail/mime/transfer_encodings.h"

namespace mail::mime {

namespace {

constexpr std::size_t longest_word = 1000;

struct encoded_word {
    std::size_t begin = 0, end = 0;   // in the header text
    std::string charset;
    std::string bytes;                // decoded, still in `charset`
};

// The encoded word that begins at `at` ("=?"), when it is one: a charset
// (with an optional "*language" dropped), 'B' or 'Q', text without blanks
// or '?', and "?=".
bool read_encoded_word(std::string_view text, std::size_t at, encoded_word &word) {
    // Words are short (75 characters by the standard; some senders write
    // longer ones): looking no further keeps decoding linear in the text.
    text = text.substr(0, at + longest_word < text.size() ? at + longest_word : text.size());
    std::size_t charset_end = text.find('?', at + 2);
    if (charset_end == std::string_view::npos || charset_end + 3 > text.size() || text[charset_end + 2] != '?')
        return false;
    char encoding = text[charset_end + 1];
    std::size_t payload = charset_end + 3;
    std::size_t close = text.find("?=", payload);
    if (close == std::string_view::npos)
        return false;
    std::string_view charset = text.substr(at + 2, charset_end - at - 2);
    std::string_view data = text.substr(payload, close - payload);
    for (char c : charset)
        if (is_white(c) || c == '=')
            return false;
    for (char c : data)
        if (is_white(c))
            return false;
    charset = charset.substr(0, charset.find('*'));
    if (charset.empty() || !known_charset(charset))
        return false;
    if (encoding == 'B' || encoding == 'b') {
        bool valid;
        word.bytes = decode_base64(data, valid);
        if (!valid)
            return false;
    } else if (encoding == 'Q' || encoding == 'q') {
        word.bytes = decode_q_word(data);
    } else {
        return false;
    }
    word.begin = at;
    word.end = close + 2;
    word.charset = std::string(charset);
    return true;
}

// Decoded text may hold anything; the terminal gets no control characters.
void append_shown(std::string &out, const std::string &decoded) {
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(decoded[i]);
        if (c == '\t' || c == '\n' || c == '\r')
            out += ' ';
        else if (c < 0x20 || c == 0x7F)
            out += '?';
        else if (c == 0xC2 && i + 1 < decoded.size() && static_cast<unsigned char>(decoded[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(decoded[i + 1]) < 0xA0) {
            out += '?';   // a C1 control in UTF-8
            ++i;
        } else
            out += decoded[i];
    }
}

// A run of adjacent encoded words, converted charset by charset.
void append_run(std::string &out, const std::vector<encoded_word> &run, std::string_view to) {
    std::string bytes;
    std::string_view charset;
    std::string decoded;
    for (const encoded_word &word : run) {
        if (!bytes.empty() && !same_charset(charset, word.charset)) {
            decoded += convert_charset(bytes, charset, to);
            bytes.clear();
        }
        charset = word.charset;
        bytes += word.bytes;
    }
    decoded += convert_charset(bytes, charset, to);
    append_shown(out, decoded);
}

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

// The length of the UTF-8 character that begins with byte `c` (1 for a
// byte that begins none).
std::size_t utf8_length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8)
        return 4;
    if (c >= 0xE0)
        return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// `bytes` as encoded words of at most 75 characters each.
std::string encoded_words_of(std::string_view bytes, std::string_view charset) {
    // The shorter form: Q for text that is mostly ASCII, B for the rest.
    bool q_form = encode_q_word(bytes).size() <= (bytes.size() + 2) / 3 * 4;
    bool utf8 = same_charset(charset, "UTF-8");
    std::string prefix = "=?" + std::string(charset) + (q_form ? "?Q?" : "?B?");
    std::size_t room = 75 - prefix.size() - 2;
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Take whole characters while their encoding fits the word.
        std::size_t end = at;
        while (end < bytes.size()) {
            std::size_t next = end + (utf8 ? utf8_length(static_cast<unsigned char>(bytes[end])) : 1);
            if (next > bytes.size())
                next = bytes.size();
            std::size_t length = q_form ? encode_q_word(bytes.substr(at, next - at)).size() : (next - at + 2) / 3 * 4;
            if (length > room && end > at)
                break;
            end = next;
        }
        std::string_view piece = bytes.substr(at, end - at);
        if (!out.empty())
            out += "\n ";
        out += prefix + (q_form ? encode_q_word(piece) : encode_base64(piece)) + "?=";
        at = end;
    }
    return out;
}

} // namespace

bool has_encoded_words(std::string_view text) { return text.find("=?") != std::string_view::npos; }

std::string decode_header_text(std::string_view text, std::string_view to) {
    std::string out;
    std::vector<encoded_word> run;
    std::size_t at = 0, plain_from = 0;
    while ((at = text.find("=?", at)) != std::string_view::npos) {
        encoded_word word;
        if (!read_encoded_word(text, at, word)) {
            at += 2;
            continue;
        }
        std::string_view between = text.substr(plain_from, at - plain_from);
        bool adjacent = !run.empty() && between.find_first_not_of(" \t\r\n") == std::string_view::npos;
        if (!adjacent) {
            if (!run.empty())
                append_run(out, run, to);
            run.clear();
            out.append(between);
        }
        run.push_back(std::move(word));
        at = plain_from = run.back().end;
    }
    if (!run.empty())
        append_run(out, run, to);
    out.append(text.substr(plain_from));
    return out;
}

std::string encode_header_text(std::string_view text, std::string_view charset) {
    if (is_ascii(text))
        return std::string(text);
    std::size_t first = 0, last = text.size();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) > 127) {
            first = i;
            break;
        }
    for (std::size_t i = text.size(); i-- > 0;)
        if (static_cast<unsigned char>(text[i]) > 127) {
            last = i + 1;
            break;
        }
    // Widen the span to whole words.
    while (first > 0 && !is_white(text[first - 1]))
        --first;
    while (last < text.size() && !is_white(text[last]))
        ++last;
    return std::string(text.substr(0, first)) + encoded_words_of(text.substr(first, last - first), charset) +
           std::string(text.substr(last));
}

} // namespace mail::mime
