// Helpers shared by the files of the host image (dos_host*.cpp).
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>

#include "runtime/dos.h"

namespace rt::dos::host {

// The DOS error code for a host errno value.
int dos_code(int host_error);
// -dos_code(errno): the failed result of a handler.
long failure();

// The host path a DOS path names: the drive prefix of the one drive C: is
// dropped and '\\' separators become '/'.  False for another drive.
bool host_path(const char *path, std::string &result);

// DOS date and time words for a host time, read as local time.
void dos_date_time(long long seconds, uint16_t *date, uint16_t *time);

// Ending signals (dos_host_signals.cpp): on an interrupt, termination,
// hang-up, quit or broken pipe the temporary files that are tracked are
// removed and the children that are tracked get the signal, before the
// signal ends the process.  Names are host names; tracking installs the
// ending disposition on every such signal that has the default one.
void track_temporary(const std::string &name);
void forget_temporary(const std::string &name);
void track_child(pid_t child);
void forget_child(pid_t child);
// The disposition that cleans up and then ends the process with the signal;
// a break that ends the program is this disposition.
struct sigaction ending_disposition();
bool is_ending_disposition(const struct sigaction &disposition);

// A handle this process writes a running command's standard input with:
// writes after the command has stopped reading are dropped (until the
// handle is closed), or fail with write fault after
// fail_writes_after_reader_ends.
void mark_command_input(int handle);
void fail_writes_after_reader_ends(int handle);

// Holds the ending signals back for as long as it lives, so that a change
// of the tracked lists and the change of the file system it stands for
// (a file created, a file removed) happen as one step.
class ending_signals_blocked {
public:
    ending_signals_blocked();
    ~ending_signals_blocked();
    ending_signals_blocked(const ending_signals_blocked &) = delete;
    ending_signals_blocked &operator=(const ending_signals_blocked &) = delete;

private:
    sigset_t saved_;
};

// Puts the terminal back as it was before the keyboard was held; safe in a
// signal handler (the ending signals call it before the program ends).
void restore_keyboard();

// The handlers of each group, filled into the host table.
void install_file_services(services &table);
void install_system_services(services &table);
void install_keyboard_services(services &table);

} // namespace rt::dos::host
