/*
 * Turns argv into the checking rules and one file name: leading option arguments are consumed
 * first, then exactly one argument must remain. Errors go through a helper that returns false,
 * which the parser passes on.
 */
#include "pathlint/command_line.h"

#include <cstdio>
#include <cstring>

namespace pathlint {

const char usage_text[] = "Usage: pathlint [-dmps] file_name\n";

namespace {

// Sets the option for `letter`; false for a letter that is no option.
bool set_option(char letter, rules &options) {
    switch (letter) {
    case 'd': options.dos = true; return true;
    case 'm': options.long_components = true; return true;
    case 'p': options.path = true; return true;
    case 's': options.any_characters = true; return true;
    default: return false;
    }
}

// `format` must contain exactly one %s, which receives `text`.
bool report(const char *format, const char *text) {
    std::fprintf(stderr, format, text);
    std::fputs(usage_text, stderr);
    return false;
}

} // namespace

bool parse_command_line(int argc, char **argv, command_line &result) {
    int next = 1;
    while (next < argc && argv[next][0] == '-') {
        const char *argument = argv[next++];
        // Ends the options, so a name beginning with '-' can follow.
        if (std::strcmp(argument, "--") == 0) break;
        // Letters may be joined: "-dp" sets dos, then path.
        for (const char *letter = argument + 1; *letter != '\0'; letter++)
            if (!set_option(*letter, result.options)) return report("Unknown option \"-%s\"\n", letter);
    }
    if (argc - next != 1) return report("%s", "Missing file name argument\n");
    result.file_name = argv[next];
    return true;
}

} // namespace pathlint
