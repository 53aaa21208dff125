// Pieces shared by the display and message-command cases: five messages of
// every kind the header line shows, numbered messages for header pages, and
// a quiet session (no banner, no header page, no prompt) on joe's mailbox.
#pragma once

#include <string>
#include <utility>

#include "mail/tests/mail_fixture.h"

namespace display_test {

using namespace mail_test;

// Read, with a Received field; new, with a three-hop sender; unread, with
// a two-hop sender; new, with a long subject; new, with short fields.
inline const std::string kAlice =
    "From alice Mon Dec 21 09:00:00 2026\nReceived: from relay by host\nSubject: Lunch plans\nStatus: RO\n\n"
    "Shall we meet at noon?\n";
inline const std::string kPath = "From a!b!c!user Mon Dec 21 09:10:00 2026\nSubject: uucp path\n\nrouted far\nand wide\n";
inline const std::string kBang = "From b!user Mon Dec 21 09:20:00 2026\nSubject: Re: status report\nStatus: O\n\nAll green.\n";
inline const std::string kCarol =
    "From carol Mon Dec 21 09:30:00 2026\nSubject: A subject that runs on well past twenty-five characters\n\n"
    "one\ntwo\nthree\n";
inline const std::string kDave = "From dave Tue Dec 22 08:00:00 2026\nRec: short\nReceived: by gateway\nSubject: last one\n\nbye\n";
inline const std::string kFive = kAlice + kPath + kBang + kCarol + kDave;

inline const std::string kAliceLine = "    1 alice              Mon Dec 21 09:00    6/121   Lunch plans\n";
inline const std::string kPathLine = " N  2 c!user             Mon Dec 21 09:10    5/81    uucp path\n";
inline const std::string kBangLine = " U  3 b!user             Mon Dec 21 09:20    5/86    Re: status report\n";
inline const std::string kCarolLine = " N  4 carol              Mon Dec 21 09:30    6/116   A subject that runs on we\n";
inline const std::string kDaveLine = " N  5 dave               Tue Dec 22 08:00    6/90    last one\n";

// The header line with its first character (the marker) replaced.
inline std::string marked(const std::string &line, char marker = '>') { return std::string(1, marker) + line.substr(1); }

// The header line of a message that has been read, marked current.
inline std::string as_read(const std::string &line, char marker = '>') {
    return std::string(1, marker) + " " + line.substr(2);
}

// Message n of a numbered mailbox: sender u<n>, subject s<n>, one body line.
inline std::string numbered(int n) {
    return "From u" + std::to_string(n) + " Mon Dec 21 10:00:00 2026\nSubject: s" + std::to_string(n) + "\n\nbody\n";
}
inline std::string numbered_mailbox(int count) {
    std::string box;
    for (int n = 1; n <= count; ++n)
        box += numbered(n);
    return box;
}
// Its header line: new, 4 lines, 51 or 53 characters.
inline std::string numbered_line(int n, char marker = ' ') {
    char line[100];
    std::snprintf(line, sizeof line, "%cN%3d u%-17d Mon Dec 21 10:00    4/%-5zu s%d\n", marker, n, n,
                  numbered(n).size(), n);
    return line;
}
inline std::string numbered_lines(int first, int last, int current, int skipped = 0) {
    std::string lines;
    for (int n = first; n <= last; ++n)
        if (n != skipped)
            lines += numbered_line(n, n == current ? '>' : ' ');
    return lines;
}

// joe reads `mailbox` with `commands`, then leaves with exit: no banner, no
// header page, no prompt, so the output is what the commands print.
inline harness::ProgramCase quiet(std::string name, std::string commands, std::string output,
                                  std::string mailbox = kFive) {
    harness::ProgramCase c = reading(std::move(name), std::move(commands) + "exit\n", std::move(mailbox));
    c.args = {"-N"};
    c.env.insert(c.env.end(), {"quiet=", "prompt=", "SHELL=/bin/sh"});
    c.expected_stdout = std::move(output);
    return c;
}

// Adds an environment entry, replacing one of the same name.
inline harness::ProgramCase with(harness::ProgramCase c, std::string setting) {
    std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(c.env, [&](const std::string &entry) { return entry.compare(0, name.size(), name) == 0; });
    c.env.push_back(std::move(setting));
    return c;
}

inline harness::ProgramCase with_file(harness::ProgramCase c, std::string path, std::string content, int mode = 0644) {
    c.files.push_back({.path = std::move(path), .content = std::move(content), .mode = mode, .is_directory = false});
    return c;
}

inline harness::ProgramCase expecting_file(harness::ProgramCase c, std::string path, std::string content) {
    c.expected_files.push_back(file(std::move(path), std::move(content)));
    return c;
}

inline harness::ProgramCase with_stderr(harness::ProgramCase c, std::string text) {
    c.expected_stderr = std::move(text);
    return c;
}

} // namespace display_test
