// The MIME reader: what mail understands of today's Internet messages.
// It sits below mail's display and sending sides and uses nothing of mail
// itself, only the standard libraries (and iconv for character sets).
// Every function takes text and returns text; none reads a file, writes to
// a stream or fails on bad input: what it cannot read it keeps as written.
//
// This header: a message's header block split into its fields, each field's
// continuation lines joined to it, fields looked up by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail::mime {

// One field of a header.  `value` is the text after the ':' with the blanks
// that follow the ':' skipped and the line ends of the field removed; the
// blanks that begin its continuation lines are kept (so "Subject: a\n b"
// has the value "a b").
struct header_field {
    std::string name;       // as written, without the ':'
    std::string value;
    unsigned long lines = 1;    // lines the field takes, continuation lines included
};

// Field names compare letter case aside.
bool same_field_name(std::string_view a, std::string_view b);

class header_fields {
public:
    // Takes the next line of a header, with or without its line end.  A
    // line beginning with a blank or a tab continues the field above it;
    // a line that is neither a field (a name, optional blanks, ':') nor a
    // continuation, such as the "From " line of a mailbox, ends the field
    // above it and is passed over, and so is a continuation with no field
    // above it.
    void add_line(std::string_view line);

    // Whether add_line would take the line as a field or a continuation.
    bool takes_line(std::string_view line) const;

    const std::vector<header_field> &fields() const { return fields_; }

    // The first field of that name, or null.
    const header_field *find(std::string_view name) const;
    // Its value, or empty text when there is no such field.
    std::string_view value_of(std::string_view name) const;
    // Every field of that name, in order (a message may hold several To:).
    std::vector<const header_field *> find_all(std::string_view name) const;

private:
    std::vector<header_field> fields_;
    bool continuing_ = false;   // the last line was a field or its continuation
};

// Where a header ends: at its first empty line ("\n" or "\r\n"), as a
// message's does in a mailbox, or also at the first line that is neither a
// field nor a continuation (as a body part's does: such a line begins its
// body).  The end of the text ends a header in both cases.
enum class header_end { empty_line, first_other_line };

// The fields of a header block.  `header_length`, when given, receives the
// length of the header with the empty line that ends it (where the body
// begins).
header_fields read_header_fields(std::string_view text, std::size_t *header_length = nullptr,
                                 header_end end = header_end::empty_line);

} // namespace mail::mime
