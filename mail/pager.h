// Where a display of messages goes: standard output, or a stream to the
// pager command when the display is estimated longer than `crt` lines.
// Owned by the display commands (print, type, top, next and the message-list
// lines).
#pragma once

#include <cstdio>

namespace mail {

struct display_output {
    std::FILE *stream;      // standard output or the pager's stream
    bool through_pager;
};

// The pager's stream when `estimate` exceeds `crt` (and crt is not 0) and the
// pager command can be started; standard output otherwise, so a missing
// pager never loses the display.
display_output open_display(long long estimate, long crt, const char *pager);

// Flushes standard output, or closes the pager's stream (running or waiting
// for the pager).
void close_display(display_output &output);

// True when the first word of `command` names a program that exists: a path
// as given, or a file in one of PATH's directories.
bool program_exists(const char *command);

} // namespace mail
