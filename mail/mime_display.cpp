// The decoded display of MIME messages.  The message's text is read whole
// (a MIME message is decoded as a tree of its parts); its header is shown
// field by field and its body piece by piece as the MIME reader lays it out.
#include "mail/mime_display.h"

#include <cstring>

#include "mail/aliases.h"
#include "mail/interrupts.h"
#include "mail/message_display.h"
#include "mail/message_lines.h"
#include "mail/mime/charset_conversion.h"
#include "mail/mime/encoded_words.h"
#include "mail/mime/header_fields.h"
#include "mail/mime/html_text.h"
#include "mail/mime/message_view.h"
#include "mail/program_state.h"
#include "mail/shell_word.h"
#include "mail/terminal_text.h"
#include "mail/variables.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

// Writes text line by line as show_message does: a tab before lines that
// are not empty when asked, stopping once `limit` lines are shown.  Without
// a stream it only counts the lines.
class line_output {
public:
    line_output(std::FILE *stream, unsigned long limit, bool indent) : stream_(stream), limit_(limit), indent_(indent) {}

    unsigned long shown() const { return shown_; }
    bool writing() const { return stream_ != nullptr; }

    // False once the limit is reached or an interrupt came.
    bool write(std::string_view text) {
        std::size_t at = 0;
        while (at < text.size()) {
            if (done())
                return false;
            std::size_t end = text.find('\n', at);
            end = end == std::string_view::npos ? text.size() : end + 1;
            std::string_view line = text.substr(at, end - at);
            if (indent_ && stream_ != nullptr && line != "\n" && line != "\r\n")
                std::fputc('\t', stream_);
            if (stream_ != nullptr)
                std::fwrite(line.data(), 1, line.size(), stream_);
            ++shown_;
            at = end;
        }
        return !done();
    }

    bool done() const { return (limit_ != 0 && shown_ >= limit_) || interrupt_pending(); }

private:
    std::FILE *stream_;
    unsigned long limit_;
    bool indent_;
    unsigned long shown_ = 0;
};

bool begins_field(std::string_view line) { return !line.empty() && line[0] != ' ' && line[0] != '\t'; }

// The header: the "From " line and every field as stored, except that a
// field with encoded words is shown on one line with them decoded.  A
// field hidden by the ignore list is hidden with its continuation lines.
bool write_header(std::string_view header, line_output &out, const char *const *ignored) {
    mime::header_fields one_field;
    bool hidden = false;
    std::size_t at = 0;
    std::string field_lines;
    auto flush_field = [&]() -> bool {
        if (field_lines.empty())
            return true;
        std::string text = std::move(field_lines);
        field_lines.clear();
        if (hidden)
            return true;
        if (mime::has_encoded_words(text)) {
            mime::header_fields fields = mime::read_header_fields(text);
            if (fields.fields().size() == 1) {
                const mime::header_field &field = fields.fields().front();
                std::string decoded = decoded_header_value(field.value);
                if (decoded != field.value)
                    return out.write(field.name + ": " + decoded + "\n");
            }
        }
        return out.write(text);
    };
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        end = end == std::string_view::npos ? header.size() : end + 1;
        std::string_view line = header.substr(at, end - at);
        at = end;
        if (begins_field(line) || line == "\n" || line == "\r\n") {
            if (!flush_field())
                return false;
            hidden = hidden_by_ignore_list(std::string(line).c_str(), ignored);
        }
        field_lines.append(line);
    }
    return flush_field();
}

// Text is converted from UTF-8 for a terminal of another charset.
std::string for_terminal(std::string utf8) {
    const std::string &charset = terminal_charset();
    return mime::same_charset(charset, "UTF-8") ? utf8 : mime::convert_charset(utf8, "UTF-8", charset);
}

// HTML through the user's `htmlfilter` command (the HTML in a temporary
// file on its standard input, its output shown as it is); null when the
// command could not be run.
bool filtered_html(const std::string &html, const char *filter, std::string &text) {
    char *name = nullptr;
    int handle = rt::create_temporary(nullptr, scratch_prefix(), &name);
    if (handle < 0)
        return false;
    remember_temporary(name);
    bool written = rt::write(handle, html.data(), html.size()) == static_cast<long>(html.size());
    rt::close(handle);
    bool ran = false;
    if (written) {
        std::fflush(stdout);
        std::string command = std::string(filter) + " < " + shell_word(name);
        if (std::FILE *from = rt::popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
                text.append(buffer, n);
            rt::pclose(from);
            ran = true;
        }
    }
    forget_temporary(name);
    std::free(name);
    return ran;
}

// With `filtering`, through the user's `htmlfilter` when one is set.
std::string shown_html(const mime::view_piece &piece, bool filtering) {
    const char *filter = string_value(VAR_HTMLFILTER);
    std::string text;
    if (filtering && filter != nullptr && *filter != '\0' && filtered_html(piece.text, filter, text))
        return text.empty() || text.back() == '\n' ? text : text + "\n";
    std::string utf8 = piece.charset.empty() ? piece.text : mime::convert_charset(piece.text, piece.charset, "UTF-8");
    return for_terminal(mime::html_to_text(utf8));
}

bool write_body(std::string_view message, line_output &out) {
    mime::message_part root = mime::read_message(message, terminal_charset());
    for (const mime::view_piece &piece : mime::message_view(root, terminal_charset())) {
        bool html = piece.what == mime::view_piece::kind::html;
        if (!out.write(html ? shown_html(piece, out.writing()) : piece.text))
            return false;
    }
    return true;
}

// The message's header and body to `out`, as show_message's flags say; false
// when it could not be read.
bool write_decoded(const message_record &m, line_output &out, int flags) {
    std::string text;
    if (!read_stored_message(m, text))
        return false;
    std::size_t header_length = 0;
    mime::read_header_fields(text, &header_length);
    const char *const *ignored = (flags & SHOW_ALL_HEADERS) ? nullptr : list_names(name_list::ignored);
    // The empty line that ends a message in a mailbox is no part of it.
    std::string_view message = text;
    if (message.ends_with("\n\n"))
        message.remove_suffix(1);
    if (write_header(message.substr(0, header_length), out, ignored))
        write_body(message, out);
    return true;
}

} // namespace

bool is_mime_version_line(std::string_view line) {
    return line.size() > 12 && (line[0] == 'M' || line[0] == 'm') && mime::same_field_name(line.substr(0, 12), "MIME-Version") &&
           (line[12] == ':' || line[12] == ' ' || line[12] == '\t');
}

bool decoding_on() { return !is_on(VAR_RAWMIME); }

bool read_stored_message(const message_record &m, std::string &text) {
    std::FILE *from = message_stream(m);
    if (from == nullptr || std::fseek(from, m.offset, SEEK_SET) != 0)
        return false;
    text.resize(m.size);
    std::size_t got = std::fread(text.data(), 1, text.size(), from);
    text.resize(got);
    return !std::ferror(from);
}

bool show_decoded_message(message_record &m, unsigned number, std::FILE *stream, unsigned long limit, int flags) {
    if (!(flags & SHOW_NO_NUMBER))
        std::fprintf(stream, "Message %2u:\n", number);
    line_output out(stream, limit, flags & SHOW_TAB_INDENT);
    if (!write_decoded(m, out, flags))
        return false;
    set_state(m, STATE_READ);
    return !std::ferror(stream);
}

unsigned long decoded_line_count(const message_record &m, int flags) {
    line_output out(nullptr, 0, false);
    return write_decoded(m, out, flags) ? out.shown() : m.lines;
}

std::string decoded_header_value(std::string_view value) { return mime::decode_header_text(value, terminal_charset()); }

mime::header_fields stored_header_fields(const message_record &m) {
    mime::header_fields fields;
    unsigned long header_lines = m.header_end != 0 ? m.header_end : m.lines;
    message_lines text(m);
    line_piece piece;
    // Of a header line longer than the reader's window, the window's worth.
    while (text.next_piece(piece) && text.line_number() <= header_lines)
        if (piece.starts_line && !piece.is_empty_line())
            fields.add_line(piece.text);
    return fields;
}

std::string_view summary_subject(const message_record &m, std::string &decoded) {
    std::string_view stored = m.subject;
    bool eight_bit = false;
    for (char c : stored)
        eight_bit |= static_cast<unsigned char>(c) > 127;
    bool cut = stored.size() + 1 == sizeof m.subject;
    if (!decoding_on() || (!mime::has_encoded_words(stored) && !(eight_bit && cut)))
        return stored;
    mime::header_fields fields = stored_header_fields(m);
    const mime::header_field *subject = fields.find("Subject");
    if (subject == nullptr)
        return stored;
    decoded = mime::has_encoded_words(subject->value) ? decoded_header_value(subject->value) : subject->value;
    return decoded;
}

} // namespace mail
