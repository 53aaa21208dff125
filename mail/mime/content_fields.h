// The MIME fields that describe a body: Content-Type, Content-Disposition
// (a value and its parameters) and Content-Transfer-Encoding.  Part of the
// MIME reader (see header_fields.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail::mime {

struct content_parameter {
    std::string name;     // in lower case, without RFC 2231's "*n*" marks
    std::string value;    // unquoted; RFC 2231 and RFC 2047 values decoded
};

struct content_field {
    std::string value;    // "text/plain", "attachment": in lower case, blanks and comments removed
    std::vector<content_parameter> parameters;

    // The parameter's value, or empty text when there is none.
    std::string_view parameter(std::string_view name) const;
    bool has_parameter(std::string_view name) const;
};

// Reads a field's value: a token, then "; name=value" parameters, where a
// value is a token or a quoted string (or, from careless senders, any text
// up to the next ';').  Comments in parentheses are skipped.  Parameters
// continued in pieces ("name*0", "name*1", ...) are joined in the order of
// their numbers; pieces marked with '*' are percent-encoded, and the first
// one names their charset ("utf-8'en'%E2%82%AC").  Such values, and values
// that hold RFC 2047 encoded words, are converted to charset `to`; other
// values (a boundary) are kept as their bytes.
content_field read_content_field(std::string_view text, std::string_view to);

} // namespace mail::mime
