// Splitting a header into fields and unfolding continuation lines.
#include "mail/mime/header_fields.h"
#include "mail/mime/ascii_text.h"

namespace mail::mime {

namespace {

// Printable characters other than ':' may make up a field name.
bool is_name_character(char c) { return c > ' ' && c < 127 && c != ':'; }

std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The length of the field name that begins the line, and where its value
// begins; false when the line does not begin with a name and ':'.
bool split_field(std::string_view line, std::string_view &name, std::string_view &value) {
    std::size_t end = 0;
    while (end < line.size() && is_name_character(line[end]))
        ++end;
    std::size_t colon = end;
    // Blanks before the ':' are passed without moving `end`, so "Subject : x" gives the name
    // "Subject" and the value "x".
    while (colon < line.size() && is_blank(line[colon]))
        ++colon;
    // "From x 10:20" fails here although it holds a ':', because the first character after the
    // name and its blanks is 'x'. A line that begins with a blank or ':' fails with `end` still 0.
    if (end == 0 || colon == line.size() || line[colon] != ':')
        return false;
    name = line.substr(0, end);
    value = line.substr(colon + 1);
    while (!value.empty() && is_blank(value.front()))
        value.remove_prefix(1);
    return true;
}

} // namespace

bool same_field_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

void header_fields::add_line(std::string_view line) {
    line = without_line_end(line);
    if (!line.empty() && is_blank(line.front())) {
        // With no field open the line is dropped; this test also keeps back() from being called on
        // an empty vector.
        if (continuing_) {
            fields_.back().value.append(line);
            ++fields_.back().lines;
        }
        return;
    }
    std::string_view name, value;
    // A line that is no field clears the flag, so indented lines after it are dropped instead of
    // being joined to an earlier, unrelated field.
    continuing_ = split_field(line, name, value);
    if (continuing_)
        fields_.push_back(header_field{std::string(name), std::string(value), 1});
}

// The result points into fields_, so a later add_line may move the fields and leave it dangling.
// The same holds for value_of and find_all.
const header_field *header_fields::find(std::string_view name) const {
    for (const header_field &field : fields_)
        if (same_field_name(field.name, name))
            return &field;
    return nullptr;
}

std::string_view header_fields::value_of(std::string_view name) const {
    const header_field *field = find(name);
    return field != nullptr ? std::string_view(field->value) : std::string_view();
}

std::vector<const header_field *> header_fields::find_all(std::string_view name) const {
    std::vector<const header_field *> found;
    for (const header_field &field : fields_)
        if (same_field_name(field.name, name))
            found.push_back(&field);
    return found;
}

bool header_fields::takes_line(std::string_view line) const {
    line = without_line_end(line);
    std::string_view name, value;
    // A blank first character can't start a name, so split_field refuses an indented line when
    // there is nothing to continue.
    return (!line.empty() && is_blank(line.front()) && continuing_) || split_field(line, name, value);
}

header_fields read_header_fields(std::string_view text, std::size_t *header_length, header_end end_rule) {
    header_fields fields;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(at, end - at);
        // This test comes before `at` moves on, so the line that stops the header is not counted
        // and becomes the start of the body. Empty lines are let through to the test below.
        if (end_rule == header_end::first_other_line && line != "\n" && line != "\r\n" && !fields.takes_line(line))
            break;
        // Moving on before the empty-line test counts that line in the header: for "A: 1\n\nx" the
        // length is 6 and the body is "x".
        at = end;
        if (line == "\n" || line == "\r\n")
            break;
        fields.add_line(line);
    }
    if (header_length != nullptr)
        *header_length = at;
    return fields;
}

} // namespace mail::mime
