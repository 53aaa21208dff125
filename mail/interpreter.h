// The command interpreter: reading mode's command loop, one command line,
// the mailbox summary, and command files.  Owned by the core
// (read_mode.cpp, interpreter.cpp, command_files.cpp).
#pragma once

namespace mail {

// Reading mode from loading the file to leaving; the exit status.
int read_mode(const char *file, const char *user);

// Runs one command line (with or without its newline); 0, 1, 2 or 3.  From a
// file (start-up files, source, ~:) commands flagged CMD_NOT_IN_FILE are
// refused.
int run_command(const char *line, bool from_file);

// "\"name\": n messages n new n unread\n".
void mailbox_summary(const char *name);

// Runs a command file; 3 (silently) when it cannot be opened.
int source_file(const char *path);

} // namespace mail
