// The line editor of the ~h dialogue: keys read one at a time, without echo,
// straight from the keyboard, editing a text whose present contents are
// already on the screen.  Owned by the sending side.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace mail {

// One key, or -1 at the end of input.
using key_source = std::function<int()>;

// The keyboard of the runtime; when standard input is no terminal, the
// characters of standard input, so that a script can answer too.
key_source keyboard();

// Edits `text` (already shown) and returns it with a final newline once
// line feed or carriage return is typed (without one when input ends).
// Backspace (8, and 127, which the Backspace key sends on this host)
// erases a character, escape erases the whole text, a 0 prefix swallows the
// next key, other control characters are stored and shown as ^X.
std::string edit_line(std::string text, const key_source &next_key, std::FILE *screen);

} // namespace mail
