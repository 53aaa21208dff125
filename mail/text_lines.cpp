// Reading whole lines of any length.
#include "mail/text_lines.h"

#include <cstring>

#include "mail/interrupts.h"

namespace mail {

bool read_text_line(std::FILE *stream, std::string &line) {
    // Character by character, so a NUL inside a line is kept like any other.
    line.clear();
    int c;
    while ((c = std::getc(stream)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
        // A line without end (a device, say) can still be interrupted.
        if (line.size() % 65536 == 0 && interrupt_pending())
            break;
    }
    return !line.empty();
}

bool is_empty_line(const std::string &line) { return line == "\n" || line == "\r\n"; }

bool begins_with(const std::string &line, const char *prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace mail
