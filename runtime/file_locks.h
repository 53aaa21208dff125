// Sharing files safely with other programs on the host: a whole-file write
// lock on a handle, committing a handle's data to the disk (DOS has both as
// "lock region" and "commit file"), and a sudden end of the process for
// tests that check what a crash leaves behind.  Host services beyond the
// DOS table: they work on the host image only.
#pragma once

namespace rt {

// Takes the host's advisory write lock (fcntl) on the whole file without
// waiting: 0, or -1 with error_number (E_ACCESS_DENIED when another process
// holds it).  The handle must be open for writing.  The lock goes when any
// handle of that file is closed by this process.
int lock_handle(int handle);
void unlock_handle(int handle);
// The same with the shared (read) lock, which writers' locks exclude; the
// handle may be open for reading only.
int lock_handle_shared(int handle);

// Writes the file's data through to the disk: 0, or -1 with error_number.
int commit_handle(int handle);

// Creates a file that does not exist yet, atomically, readable and writable
// by the owner only: the handle, or -1 with error_number (E_EXISTS when the
// name exists).  Works on every image (DOS "create new file").  An ending
// signal removes a `temporary` file (a lock); other files stay.
int create_new_file(const char *path, bool temporary);

// The host's identifier of this process, and whether a process with that
// identifier still runs on this host (false only when it surely does not).
long host_process_id();
bool host_process_exists(long id);

// True when the open file belongs to the user running this process and no
// one else may write it.
bool handle_private_to_user(int handle);

// Ends the process at once with SIGKILL: no stream is flushed, no file removed.
[[noreturn]] void kill_process_now();

// What names one file on the host, whatever path leads to it (links too).
struct file_identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const file_identity &) const = default;
};
// 0 and the identity, or -1 with error_number.
int identity_of_path(const char *path, file_identity &identity);
int identity_of_handle(int handle, file_identity &identity);

// Makes the directory, owner-only, unless it exists; 0 when it is (now) a
// directory of the user running this process that no one else may write
// (not a link), else -1 with error_number.
int make_private_directory(const char *path);

// Holds back the signals that end or interrupt the program (termination,
// hang-up, quit, and the interrupt unless `interrupt_too` is clear, for a
// program that handles it itself) while a file is inconsistent; they take
// effect when the outermost hold is released.  Calls nest.
void hold_ending_signals(bool interrupt_too = true);
void release_ending_signals();

// Termination and hang-up noted instead of ending the program at once, so
// that work in hand (a letter being typed) can be saved first: a blocking
// read returns early when one comes.  A signal ignored when noting begins
// stays ignored.  stop_noting_ending_signals puts the ending back and, when
// a signal was noted, ends the program with it now.
void note_ending_signals();
int noted_ending_signal();      // the signal noted, or 0
void stop_noting_ending_signals();

// The handle is a terminal that was hung up (the connection dropped): its
// reads end at once, and the hang-up signal follows.
bool terminal_hung_up(int handle);

// A write beyond the host's file size limit fails (as on a full disk)
// instead of ending the program.
void fail_oversized_writes();

} // namespace rt
