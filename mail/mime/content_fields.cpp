#include "mail/mime/content_fields.h"
#include "mail/mime/ascii_text.h"

#include <algorithm>
#include <map>

#include "mail/mime/charset_conversion.h"
#include "mail/mime/encoded_words.h"
#include "mail/mime/header_fields.h"

namespace mail::mime {

namespace {


// A reader over a field's text that skips blanks and comments.
class field_text {
public:
    explicit field_text(std::string_view text) : text_(text) {}

    bool at_end() {
        skip_space();
        return at_ == text_.size();
    }
    char peek() {
        skip_space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void skip() { ++at_; }

    // Characters up to a blank, a comment or one of `stops`.
    std::string token(std::string_view stops) {
        skip_space();
        std::size_t begin = at_;
        while (at_ < text_.size() && !is_white(text_[at_]) && text_[at_] != '(' && stops.find(text_[at_]) == std::string_view::npos)
            ++at_;
        return std::string(text_.substr(begin, at_ - begin));
    }

    // A quoted string with its backslash escapes undone (an unclosed one runs to the end).
    std::string quoted() {
        std::string out;
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            if (text_[at_] == '\\' && at_ + 1 < text_.size())
                ++at_;
            out += text_[at_];
        }
        if (at_ < text_.size())
            ++at_;
        return out;
    }

    // What is left up to the next ';', trailing blanks dropped.
    std::string rest_of_parameter() {
        std::size_t begin = at_;
        while (at_ < text_.size() && text_[at_] != ';')
            ++at_;
        std::string_view rest = text_.substr(begin, at_ - begin);
        while (!rest.empty() && is_white(rest.back()))
            rest.remove_suffix(1);
        return std::string(rest);
    }

    std::size_t position() const { return at_; }
    void go_back(std::size_t position) { at_ = position; }

    // Moves past the next ';' (for a parameter that could not be read).
    void skip_to_semicolon() {
        while (at_ < text_.size() && text_[at_] != ';')
            ++at_;
    }

private:
    void skip_space() {
        while (at_ < text_.size()) {
            if (is_white(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '(') {
                skip_comment();
            } else {
                break;
            }
        }
    }
    void skip_comment() {
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '\\' && at_ + 1 < text_.size())
                ++at_;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0) {
                ++at_;
                return;
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// One parameter as written, before pieces are joined.
struct raw_parameter {
    std::string name;       // lower case, without the "*n*" marks
    int piece = -1;         // -1 when not in pieces
    bool encoded = false;   // ends with '*': percent-encoded
    std::string value;
};

raw_parameter split_name(std::string written) {
    raw_parameter p;
    written = ascii_lower_text(written);
    if (!written.empty() && written.back() == '*') {
        p.encoded = true;
        written.pop_back();
    }
    std::size_t star = written.rfind('*');
    if (star != std::string::npos && star + 1 < written.size() &&
        std::all_of(written.begin() + static_cast<long>(star) + 1, written.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        written.size() - star <= 4) {
        p.piece = std::stoi(written.substr(star + 1));
        written.resize(star);
    }
    p.name = written;
    return p;
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<raw_parameter> read_parameters(field_text &text) {
    std::vector<raw_parameter> found;
    while (!text.at_end()) {
        if (text.peek() != ';') {
            text.skip_to_semicolon();
            continue;
        }
        text.skip();
        std::string name = text.token("=;");
        if (name.empty() || text.peek() != '=') {
            text.skip_to_semicolon();
            continue;
        }
        text.skip();
        raw_parameter p = split_name(name);
        if (text.peek() == '"') {
            p.value = text.quoted();
        } else {
            // A token; or, when more than a comment follows it before the
            // next ';' (a careless "filename=my file.pdf"), the whole text.
            std::size_t start = text.position();
            p.value = text.token(";");
            if (!text.at_end() && text.peek() != ';') {
                text.go_back(start);
                text.peek();
                p.value = text.rest_of_parameter();
            }
        }
        found.push_back(std::move(p));
    }
    return found;
}

// The pieces of one extended parameter, in order: encoded pieces are
// percent-encoded, and the first one begins with "charset'language'"; the
// bytes of all pieces are in that charset.
std::string extended_value(const std::vector<const raw_parameter *> &pieces, std::string_view to) {
    std::string charset, bytes;
    for (const raw_parameter *p : pieces) {
        std::string_view value = p->value;
        if (p->encoded && p == pieces.front()) {
            std::size_t first = value.find('\'');
            std::size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
            if (second != std::string_view::npos) {
                charset = value.substr(0, first);
                value.remove_prefix(second + 1);
            }
        }
        bytes += p->encoded ? percent_decoded(value) : std::string(value);
    }
    return charset.empty() ? bytes : convert_charset(bytes, charset, to);
}

// Joins the pieces of each name and decodes what is encoded.  A name given
// both plain and extended keeps the extended form; a name given twice
// keeps its first value.
std::vector<content_parameter> join_parameters(std::vector<raw_parameter> raw, std::string_view to) {
    struct named {
        const raw_parameter *plain = nullptr;
        std::vector<const raw_parameter *> pieces;
    };
    std::vector<std::string> order;
    std::map<std::string, named> by_name;
    std::stable_sort(raw.begin(), raw.end(), [](const raw_parameter &a, const raw_parameter &b) { return a.piece < b.piece; });
    for (const raw_parameter &p : raw) {
        auto [entry, added] = by_name.try_emplace(p.name);
        if (added)
            order.push_back(p.name);
        if (p.encoded || p.piece >= 0)
            entry->second.pieces.push_back(&p);
        else if (entry->second.plain == nullptr)
            entry->second.plain = &p;
    }
    std::vector<content_parameter> out;
    for (const std::string &name : order) {
        const named &n = by_name[name];
        if (!n.pieces.empty())
            out.push_back(content_parameter{name, extended_value(n.pieces, to)});
        else if (has_encoded_words(n.plain->value))
            out.push_back(content_parameter{name, decode_header_text(n.plain->value, to)});
        else
            out.push_back(content_parameter{name, n.plain->value});
    }
    return out;
}

} // namespace

std::string_view content_field::parameter(std::string_view name) const {
    for (const content_parameter &p : parameters)
        if (same_field_name(p.name, name))
            return p.value;
    return {};
}

bool content_field::has_parameter(std::string_view name) const {
    for (const content_parameter &p : parameters)
        if (same_field_name(p.name, name))
            return true;
    return false;
}

content_field read_content_field(std::string_view text, std::string_view to) {
    field_text reader(text);
    content_field field;
    field.value = ascii_lower_text(reader.token(";"));
    field.parameters = join_parameters(read_parameters(reader), to);
    return field;
}

} // namespace mail::mime
