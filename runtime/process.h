// Running programs and commands, pipes, streams to and from commands, and
// the interrupt signal.
#pragma once

#include <cstdio>

namespace rt {

// Runs a program to completion; 0 when it ran (child_return_code() then
// gives its code), -1 with error_number when it could not be started.
int spawnve(const char *path, char *const argv[], char *const envp[]);
int spawnvp(const char *name, char *const argv[]);
// The return code (0 to 255) of the child that ended last.
int child_return_code();

// Runs a command line through SHELL -c (or COMSPEC); the child's return code,
// or -1.  With null: 1 when a shell exists and is executable, else 0.
int system(const char *command);

int pipe(int handles[2]);
int close(int handle);
int dup(int handle);
int dup2(int handle, int target);

std::FILE *popen(const char *command, const char *mode);
int pclose(std::FILE *stream);
// As pclose; `return_code` receives the command's return code (0 to 255),
// or -1 when it could not be run or waited for.
int pclose(std::FILE *stream, int *return_code);
// For a stream from popen(command, "w") to a command that runs beside this
// program: a write after the command has stopped reading then fails with
// write fault, as on a pipe between two programs, instead of being dropped
// (writing to a command otherwise never fails).  Nothing for any other
// stream, or where commands read temporary files.
void fail_writes_after_command_ends(std::FILE *stream);

// Runs `command` with `system` while handle `target` (0 or 1) refers to the
// file of `handle`; returns the system result.
int run_redirected(const char *command, int handle, int target);

using signal_handler = void (*)(int);
inline const signal_handler SIGNAL_DEFAULT = nullptr;
inline const signal_handler SIGNAL_IGNORE = reinterpret_cast<signal_handler>(1);
enum : int { SIGNAL_INTERRUPT = 2 };

signal_handler signal(int number, signal_handler disposition);
int raise(int number);

} // namespace rt
