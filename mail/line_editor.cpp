// The ~h line editor.
#include "mail/line_editor.h"

#include "mail/interrupts.h"
#include "runtime/dos.h"
#include "runtime/handles.h"

namespace mail {

namespace {

// edit_line takes no more characters once the text holds 4094 (BUFFER_SIZE - 2); the newline skips
// that check, making 4095.
constexpr std::size_t BUFFER_SIZE = 4096;
constexpr int EXTENDED_KEY_PREFIX = 0;
constexpr int BACKSPACE = 8;
constexpr int ESCAPE = 27;
constexpr int DELETE = 127;
constexpr int NO_ROOM_SIGNAL = 6;

// Must agree with show(), since erase_last relies on it for the number of columns to blank.
bool shown_as_two(unsigned char c) { return c < ' ' || c == DELETE; }

// Adding 64 gives the caret letter: 1 prints as ^A.
void show(unsigned char c, std::FILE *screen) {
    if (c == DELETE)
        std::fputs("^?", screen);
    else if (c < ' ')
        std::fprintf(screen, "^%c", c + 64);
    else
        std::fputc(c, screen);
}

void erase_last(std::string &text, std::FILE *screen) {
    if (text.empty())
        return;
    // Each "\b \b" steps back, blanks one column and steps back again.
    std::fputs(shown_as_two(static_cast<unsigned char>(text.back())) ? "\b \b\b \b" : "\b \b", screen);
    text.pop_back();
}

} // namespace

keyboard_hold::keyboard_hold() {
    if (rt::isatty(0) == 1)
        rt::dos::image().hold_keyboard(true);
}

keyboard_hold::~keyboard_hold() {
    if (rt::isatty(0) == 1)
        rt::dos::image().hold_keyboard(false);
}

key_source keyboard() {
    if (rt::isatty(0) != 1)
        return [] { return std::getc(stdin); };
    return [] { return rt::dos::image().read_key(); };
}

std::string edit_line(std::string text, const key_source &next_key, std::FILE *screen) {
    for (;;) {
        std::fflush(screen);
        int key = next_key();
        if (key == KEY_INTERRUPT) {
            // The first interrupt of a letter only warns: editing goes on.
            if (interrupt_pending())
                return text;
            continue;
        }
        if (key < 0)
            return text;
        if (key == EXTENDED_KEY_PREFIX) {
            next_key();
        } else if (key == BACKSPACE || key == DELETE) {
            erase_last(text, screen);
        } else if (key == ESCAPE) {
            while (!text.empty())
                erase_last(text, screen);
        } else if (key == '\n' || key == '\r') {
            text += '\n';
            std::fputc('\n', screen);
            std::fflush(screen);
            return text;
        } else if (text.size() < BUFFER_SIZE - 2) {
            unsigned char c = static_cast<unsigned char>(key & 0x7F);
            text += static_cast<char>(c);
            show(c, screen);
        } else {
            std::fputc(NO_ROOM_SIGNAL, screen);
        }
    }
}

} // namespace mail
