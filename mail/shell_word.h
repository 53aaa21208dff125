// Quoting a text for the shell, so that a command line built from outside
// text (an address for the delivery command) hands it over as one word
// whatever characters it holds.  Owned by the sending side.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The text in single quotes, each single quote written as '\''.
std::string shell_word(std::string_view text);

} // namespace mail
