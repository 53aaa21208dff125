/*
 * Reads a message into a tree of parts and undoes the transfer encoding of a single part on
 * request. read_message starts a part_reader whose read() takes the header, settles the type and
 * calls read_children, which calls read() again for nested bodies. Bodies are cut out by
 * split_multipart as views into the message text, so nothing is decoded while the tree is built.
 * One reader serves the whole tree because its counter numbers the parts.
 */
#include "mail/mime/message_parts.h"
#include "mail/mime/ascii_text.h"

#include "mail/mime/transfer_encodings.h"

namespace mail::mime {

namespace {

constexpr int deepest = 32;

// A boundary line of `boundary` that begins at `at`: 1 a delimiter, 2 the
// closing delimiter, 0 none.  `end` receives where the line ends (after
// its line end).
int boundary_line(std::string_view text, std::size_t at, std::string_view boundary, std::size_t &end) {
    // The length test comes first so that `i` below is at most text.size(); compare throws when
    // its start lies beyond the end.
    if (text.size() - at < boundary.size() + 2 || text.compare(at, 2, "--") != 0 ||
        text.compare(at + 2, boundary.size(), boundary) != 0)
        return 0;
    std::size_t i = at + 2 + boundary.size();
    int kind = 1;
    if (text.compare(i, 2, "--") == 0) {
        kind = 2;
        i += 2;
    }
    while (i < text.size() && is_blank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '\r')
        ++i;
    // Anything else after the boundary makes this an ordinary line, so "--bc" is no delimiter for
    // the boundary "b". `end` is then left unset and must not be read.
    if (i < text.size() && text[i] != '\n')
        return 0;
    end = i < text.size() ? i + 1 : i;
    return kind;
}

// The bodies between the boundary lines of a multipart body.  The line end
// before a boundary line belongs to that line.
std::vector<std::string_view> split_multipart(std::string_view body, std::string_view boundary) {
    std::vector<std::string_view> bodies;
    // npos means no delimiter has been seen yet, which is how the preamble is dropped.
    std::size_t part_begin = std::string_view::npos;
    for (std::size_t line = 0; line < body.size();) {
        std::size_t next = body.find('\n', line);
        next = next == std::string_view::npos ? body.size() : next + 1;
        std::size_t end;
        if (int kind = body[line] == '-' ? boundary_line(body, line, boundary, end) : 0) {
            if (part_begin != std::string_view::npos) {
                std::size_t part_end = line;
                // For "--b\nhi\n--b--" the part begins at 4 and the closing line at 7; taking off
                // the '\n' leaves "hi". The comparisons with part_begin keep an empty part from
                // running backwards.
                if (part_end > part_begin && body[part_end - 1] == '\n')
                    --part_end;
                if (part_end > part_begin && body[part_end - 1] == '\r')
                    --part_end;
                bodies.push_back(body.substr(part_begin, part_end - part_begin));
            }
            if (kind == 2)
                return bodies;
            part_begin = end;
            next = end;
        }
        line = next;
    }
    if (part_begin != std::string_view::npos)
        bodies.push_back(body.substr(part_begin));
    return bodies;
}

class part_reader {
public:
    explicit part_reader(std::string_view to) : to_(to) {}

    message_part read(std::string_view text, std::string_view default_type, int depth) {
        message_part part;
        std::size_t header_length = 0;
        // Below the top the header may end without an empty line. header_length then points at the
        // first body line, so that line is not lost.
        part.headers = read_header_fields(text, &header_length, depth == 0 ? header_end::empty_line : header_end::first_other_line);
        part.body = text.substr(header_length);
        part.content_type = read_content_field(part.headers.value_of("Content-Type"), to_);
        part.type = part.content_type.value;
        // A missing or malformed type takes the default its parent set. content_type keeps the
        // value as read.
        if (part.type.find('/') == std::string::npos)
            part.type = default_type;
        part.disposition = read_content_field(part.headers.value_of("Content-Disposition"), to_);
        part.transfer_encoding = ascii_lower_text(part.headers.value_of("Content-Transfer-Encoding"), " \t");
        if (!part.type.starts_with("multipart/"))
            part.number = ++numbered_;
        if (depth < deepest)
            read_children(part, depth);
        // A multipart that got no children, being at the depth limit or without usable boundaries,
        // is a leaf after all and needs a number so that find_part can reach it.
        if (part.number == 0 && part.parts.empty())
            part.number = ++numbered_;
        return part;
    }

private:
    void read_children(message_part &part, int depth) {
        if (part.type.starts_with("multipart/")) {
            std::string_view boundary = part.content_type.parameter("boundary");
            if (boundary.empty()) {
                part.type = "text/plain";
                return;
            }
            // In a digest, parts that name no type are messages, not plain text.
            std::string_view child_type = part.type == "multipart/digest" ? "message/rfc822" : "text/plain";
            std::vector<std::string_view> bodies = split_multipart(part.body, boundary);
            // Without any delimiter line the body is offered as text instead of vanishing from the
            // view.
            if (bodies.empty())
                part.type = "text/plain";
            for (std::string_view body : bodies)
                part.parts.push_back(read(body, child_type, depth + 1));
        } else if (part.type == "message/rfc822" && !encoded(part)) {
            part.parts.push_back(read(part.body, "text/plain", depth + 1));
        }
    }

    // A message/rfc822 part must not be encoded; one that is stays a leaf.
    static bool encoded(const message_part &part) {
        return part.transfer_encoding == "base64" || part.transfer_encoding == "quoted-printable";
    }

    std::string_view to_;
    // The last number given out, shared by all levels of the recursion.
    unsigned numbered_ = 0;
};

} // namespace

bool message_part::is_multipart() const { return type.starts_with("multipart/") && !parts.empty(); }

bool message_part::is_text(std::string_view subtype) const {
    // 5 is the length of "text/". The size test makes the two partial matches an exact one:
    // "text/plain" has 10 characters, 5 + 5 for "plain".
    return type.size() == 5 + subtype.size() && type.starts_with("text/") && type.ends_with(subtype);
}

bool message_part::is_attachment() const { return disposition.value == "attachment"; }

std::string_view message_part::file_name() const {
    std::string_view name = disposition.parameter("filename");
    return name.empty() ? content_type.parameter("name") : name;
}

std::string_view message_part::charset() const { return content_type.parameter("charset"); }

bool is_mime_message(const header_fields &headers) { return headers.find("MIME-Version") != nullptr; }

message_part read_message(std::string_view text, std::string_view to) {
    part_reader reader(to);
    return reader.read(text, "text/plain", 0);
}

std::string decoded_body(const message_part &part, bool &valid) {
    valid = true;
    if (part.transfer_encoding == "quoted-printable")
        return decode_quoted_printable(part.body);
    if (part.transfer_encoding == "base64") {
        std::string bytes = decode_base64(part.body, valid);
        // A failed decoding may have left partial bytes, so the stored body is returned in their
        // place and `valid` tells the caller.
        return valid ? bytes : std::string(part.body);
    }
    return std::string(part.body);
}

} // namespace mail::mime
