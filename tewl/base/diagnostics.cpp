// The one fatal reporting routine: "tewl: ", the location (the running
// statement's line and NR or the phase; while parsing the file and line),
// the message, and while parsing the last characters read, with the point
// of error at their end.  Then the process ends with status 1.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "runtime/errors.h"
#include "runtime/startup.h"
#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"

bool running;
uint16_t phase;
cell *current_node;
void (*fatal_exit_hook)(int status);
location_sources report_sources;

namespace {

int32_t record_number() { return report_sources.record_number ? report_sources.record_number() : 0; }

void write_location() {
    if (running) {
        // A symbol (a statement that is a bare name) has no line of its own.
        bool has_line = current_node && !has_name(current_node);
        std::fprintf(stderr, "line %u (", has_line ? unsigned(current_node->line) : 0u);
        if (phase != 0)
            std::fprintf(stderr, "%s): ", phase == BEGIN ? "BEGIN" : "END");
        else
            std::fprintf(stderr, "NR=%lu): ", static_cast<unsigned long>(static_cast<uint32_t>(record_number())));
    } else if (report_sources.write_parse_location) {
        report_sources.write_parse_location();
    }
}

// The formatted message; kept between reports so that a report that does
// not end the process (tests, fuzzing) loses nothing.
std::vector<char> message;

void format_message(const char *format, va_list arguments) {
    va_list again;
    va_copy(again, arguments);
    int needed = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    message.assign(needed > 0 ? needed + 1 : 1, '\0');
    if (needed > 0)
        std::vsnprintf(message.data(), message.size(), format, arguments);
}

[[noreturn]] void report(int saved_error, bool with_system_error) {
    std::fputs("tewl: ", stderr);
    write_location();
    std::fputs(message.data(), stderr);
    if (with_system_error)
        std::fprintf(stderr, ": %s", rt::strerror(saved_error));
    if (!running && report_sources.write_parse_context)
        report_sources.write_parse_context();
    std::fputc('\n', stderr);
    fatal_exit(1);
}

} // namespace

void fatal_exit(int status) {
    if (fatal_exit_hook)
        fatal_exit_hook(status);
    rt::exit(status);
}

void report_error(const char *format, ...) {
    int saved_error = rt::error_number;
    va_list arguments;
    va_start(arguments, format);
    format_message(format, arguments);
    va_end(arguments);
    report(saved_error, false);
}

void report_syserror(const char *format, ...) {
    int saved_error = rt::error_number;
    va_list arguments;
    va_start(arguments, format);
    format_message(format, arguments);
    va_end(arguments);
    report(saved_error, true);
}

const char *printable_char(int c) {
    static char text[5];
    c &= 0xFF;
    if (c < 32 && c != '\t') {
        text[0] = '^';
        text[1] = static_cast<char>(c + 64);
        text[2] = '\0';
    } else if (c < 127) {
        text[0] = static_cast<char>(c);
        text[1] = '\0';
    } else {
        std::snprintf(text, sizeof text, "\\%o", static_cast<unsigned>(c));
    }
    return text;
}
