// The addresses named by a header field (To:, Cc:, Bcc:, From:, Reply-To:)
// of a message being answered.  Owned by the sending side.
//
// A field holding any of ',', '<', '"' or '(' is an Internet address list:
// commas separate its addresses; display names, quoted strings, comments in
// parentheses, angle brackets and groups ("team: a@x, b@y;") are
// understood, and what is taken of each address is the bare
// "local@domain" (or local name) inside, as written.  Any other field is
// mail's own form: words separated by blanks, tabs and newlines.
//
// An address that would still hold a blank (a quoted local part such as
// "john doe"@x) is left out: mail's lists are blank-separated words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The field is an Internet address list (holds ',', '<', '"' or '(').
bool is_internet_list(std::string_view field);

// The bare addresses of the field's value (its continuation lines joined).
std::vector<std::string> header_addresses(std::string_view field);

} // namespace mail
