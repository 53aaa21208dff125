// The program-wide state every part of mail consults: the program name, the
// mode letter, the flags set by the command line and the scratch file name.
// Owned by the core: startup.cpp fills it in once at start-up; the other
// parts read it, and change only the mode letter (set_mode) while sending.
#pragma once

#include <cstdio>

namespace mail {

struct program_state {
    const char *name = "mail";      // argument 0's base name, cut at its first '.'
    bool rmail = false;             // the name begins with 'r' or 'R': no reading mode
    char mode = 'r';                // 'r' while reading, 's' while composing or sending
    bool update = true;             // cleared by -f and -u: quitting leaves the files alone
    bool headers_only = false;      // -H
    bool exists_test = false;       // -e
    bool no_system_startup = false; // -n
    bool ignore_interrupts = false; // -i
    bool convert_addresses = false; // -U: reply addresses as if conv were "internet"
    const char *subject = nullptr;  // -s
    char *scratch_name = nullptr;   // the scratch file's name (tempnam, program name prefix)
};

extern program_state program;

inline void set_mode(char mode) { program.mode = mode; }

// Closes and removes the scratch file and the edited-message file, then
// ends the process with `status` (every way out of the program goes here).
[[noreturn]] void leave_program(int status);

// Makes a new scratch file (the previous one is removed), exclusively and
// owner-only, opened with `mode` ("w+b" for update); its name is then in
// program.scratch_name.  Null after a failure: the caller reports
// "temporary file \"%s\"" with program.scratch_name.
std::FILE *create_scratch_file(const char *mode);

// Registers a temporary file to be removed by leave_program; forgetting it
// removes it now.
void remember_temporary(const char *name);
void forget_temporary(const char *name);
// The file was renamed: it is no temporary any more and stays.
void keep_temporary(const char *name);

// The program name cut to the five characters a temporary name's prefix holds.
const char *scratch_prefix();

} // namespace mail
