// The line editor of the ~h dialogue: keys read one at a time, without echo,
// straight from the keyboard, editing a text whose present contents are
// already on the screen.  Owned by the sending side.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace mail {

// One key, -1 at the end of input, or KEY_INTERRUPT for the interrupt key
// (its interrupt has been delivered).
using key_source = std::function<int()>;
constexpr int KEY_INTERRUPT = -2;

// The keyboard held for as long as this lives (one ~h dialogue): no key
// typed between two reads is echoed, edited or lost by the terminal.
class keyboard_hold {
public:
    keyboard_hold();
    ~keyboard_hold();
    keyboard_hold(const keyboard_hold &) = delete;
    keyboard_hold &operator=(const keyboard_hold &) = delete;
};

// The keyboard of the runtime; when standard input is no terminal, the
// characters of standard input, so that a script can answer too.
key_source keyboard();

// Edits `text` (already shown) and returns it with a final newline once
// line feed or carriage return is typed (without one when input ends, or
// when an interrupt is left pending for the composer to act on).
// Backspace (8, and 127, which the Backspace key sends on this host)
// erases a character, escape erases the whole text, a 0 prefix swallows the
// next key, other control characters are stored and shown as ^X.
std::string edit_line(std::string text, const key_source &next_key, std::FILE *screen);

} // namespace mail
