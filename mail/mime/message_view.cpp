/*
 * Lays out a message as a list of pieces to show: converted plain text, HTML with its charset, and
 * one-line notes for parts that are not shown. message_view runs a view_builder over the tree,
 * whose part() picks a treatment for each part and calls itself for nested ones. Pieces are
 * appended in reading order, and whether a shown part gets a part line above it depends on the
 * pieces before it. part_text and part_line can also be called for a single part.
 */
#include "mail/mime/message_view.h"

#include <cstdio>

#include "mail/mime/charset_conversion.h"
#include "mail/mime/encoded_words.h"

namespace mail::mime {

namespace {

std::string normal_line_ends(std::string text) {
    std::string out;
    out.reserve(text.size() + 1);
    // A '\r' goes only when '\n' follows, and a last '\n' is added when missing: "a\r\nb" becomes
    // "a\nb\n". Empty text stays empty.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

// Names and types come from the message: no control characters reach the
// terminal through them.
std::string shown_name(std::string_view text) {
    std::string out;
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return out;
}

class view_builder {
public:
    explicit view_builder(std::string_view to) : to_(to) {}

    // The tests run from container to leaf. A text part marked as an attachment falls through to a
    // part line, as does a message/rfc822 part that was not opened because it is encoded or too
    // deep.
    void part(const message_part &p) {
        if (p.is_multipart())
            multipart(p);
        else if (p.type == "message/rfc822" && !p.parts.empty())
            embedded_message(p);
        else if (p.is_text("plain") && !p.is_attachment())
            shown(p, view_piece{view_piece::kind::text, part_text(p, to_), ""});
        else if (p.is_text("html") && !p.is_attachment())
            shown(p, view_piece{view_piece::kind::html, html_bytes(p), std::string(p.charset())});
        else
            line(p);
    }

    std::vector<view_piece> pieces;

private:
    void multipart(const message_part &p) {
        if (p.type != "multipart/alternative") {
            for (const message_part &child : p.parts)
                part(child);
            return;
        }
        // Three passes set the preference whatever the order in the message: plain text, then a
        // nested multipart, then HTML. With HTML first and plain text second, the second is
        // chosen.
        const message_part *chosen = nullptr;
        for (const message_part &child : p.parts)
            if (chosen == nullptr && child.is_text("plain") && !child.is_attachment())
                chosen = &child;
        for (const message_part &child : p.parts)
            if (chosen == nullptr && child.is_multipart())
                chosen = &child;
        for (const message_part &child : p.parts)
            if (chosen == nullptr && child.is_text("html") && !child.is_attachment())
                chosen = &child;
        // front() is valid because part() calls this only when is_multipart() holds, which
        // requires children.
        part(chosen != nullptr ? *chosen : p.parts.front());
    }

    void embedded_message(const message_part &p) {
        line(p);
        const message_part &message = p.parts.front();
        std::string header;
        // Fields come out in the order of this list, not of the message, and repeated ones are all
        // kept.
        for (const char *name : {"From", "Date", "To", "Cc", "Subject"})
            for (const header_field *field : message.headers.find_all(name))
                header += field->name + ": " + decode_header_text(field->value, to_) + "\n";
        // The embedded message's body follows its header without a line of its own.
        pieces.push_back(view_piece{view_piece::kind::text, header + "\n", ""});
        after_embedded_header_ = true;
        part(message);
        // If the message showed no text, shown() has not cleared the flag; without this reset the
        // next part outside it would lose its part line.
        after_embedded_header_ = false;
    }

    // A part that is shown: below its part line unless it comes first.
    void shown(const message_part &p, view_piece piece) {
        if (!pieces.empty() && !after_embedded_header_)
            line(p);
        after_embedded_header_ = false;
        pieces.push_back(std::move(piece));
    }

    void line(const message_part &p) { pieces.push_back(view_piece{view_piece::kind::part_line, part_line(p), ""}); }

    static std::string html_bytes(const message_part &p) {
        bool valid;
        // `valid` is not needed, as a failed decoding already returns the stored text.
        return decoded_body(p, valid);
    }

    std::string_view to_;
    bool after_embedded_header_ = false;   // the next text is that message's body
};

} // namespace

std::string size_text(std::size_t bytes) {
    char text[40];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%zu byte%s", bytes, bytes == 1 ? "" : "s");
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%zu KB", (bytes + 512) / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string part_line(const message_part &part) {
    bool valid;
    // The size shown is that of the decoded content, so the whole body is decoded just to measure
    // it.
    std::size_t size = decoded_body(part, valid).size();
    std::string line = "[-- " + std::to_string(part.number) + ": ";
    std::string_view name = part.file_name();
    if (!name.empty())
        line += shown_name(name) + "  ";
    return line + shown_name(part.type) + "  " + size_text(size) + " --]\n";
}

std::string part_text(const message_part &part, std::string_view to) {
    bool valid;
    std::string bytes = decoded_body(part, valid);
    std::string_view charset = part.charset();
    if (!charset.empty())
        bytes = convert_charset(bytes, charset, to);
    // Line ends are settled after the conversion, when the text is in the charset `to`. Without a
    // named charset the bytes are used as they are.
    return normal_line_ends(std::move(bytes));
}

const message_part *find_part(const message_part &message, unsigned number) {
    const message_part *found = nullptr;
    for_each_part(message, [&](const message_part &p) {
        // 0 marks a multipart with parts, which has no number of its own, so asking for 0 finds
        // nothing. The result points into `message` and lives no longer than it.
        if (p.number == number && number != 0)
            found = &p;
    });
    return found;
}

std::vector<view_piece> message_view(const message_part &message, std::string_view to) {
    view_builder builder(to);
    builder.part(message);
    // A member of a local object is not moved by a plain return, so std::move saves copying the
    // pieces.
    return std::move(builder.pieces);
}

} // namespace mail::mime
