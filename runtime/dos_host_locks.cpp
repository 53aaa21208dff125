// The host side of file locks, commits and the sudden end (file_locks.h).
#include "runtime/file_locks.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "runtime/dos_host.h"
#include "runtime/errors.h"

namespace rt {

namespace {

// Places and drops whole-file record locks, flushes files to disk, creates files that must be new,
// identifies files and processes, and controls the signals that would end the program. Most host
// call failures take one path: errno becomes a DOS error through dos::host::failure() and is
// recorded by dos::fail. Two pieces of shared signal state stand apart: a nesting count with the
// mask saved by the outermost hold, and a flag with the dispositions saved while signals are
// noted. Each must be paired with its release or stop call, which puts the saved state back.
int failed() { return static_cast<int>(dos::fail(dos::host::failure())); }

// F_SETLK returns at once when another process holds a conflicting lock, leaving errno for
// take_lock to sort out. Such locks belong to the process: closing any of its handles on the same
// file drops them.
int set_lock(int handle, short type) {
    struct ::flock region = {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0;   // to the end, however far the file grows
    int result;
    do
        result = ::fcntl(handle, F_SETLK, &region);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

namespace {

// A lock another process holds is "access denied", as on DOS.
int take_lock(int handle, short type) {
    if (set_lock(handle, type) == 0)
        return 0;
    // POSIX lets a conflicting lock be reported with either code.
    if (errno == EAGAIN || errno == EACCES) {
        error_number = E_ACCESS_DENIED;
        return -1;
    }
    return failed();
}

} // namespace

int lock_handle(int handle) { return take_lock(handle, F_WRLCK); }
int lock_handle_shared(int handle) { return take_lock(handle, F_RDLCK); }

void unlock_handle(int handle) { set_lock(handle, F_UNLCK); }

int commit_handle(int handle) { return ::fsync(handle) == 0 ? 0 : failed(); }

int create_new_file(const char *path, bool temporary) {
    long handle = dos::image().create_new(path, temporary);
    if (handle == -dos::DOS_FILE_EXISTS) {
        error_number = E_EXISTS;
        return -1;
    }
    return static_cast<int>(dos::check(handle));
}

long host_process_id() { return static_cast<long>(::getpid()); }

bool host_process_exists(long id) {
    // Zero and negative numbers would make kill address process groups, and a number too large for
    // pid_t would be cut down to some other process. Both are answered as existing, without asking
    // the host.
    if (id <= 0 || static_cast<long>(static_cast<pid_t>(id)) != id)
        return true;
    // Signal 0 only tests. A refusal such as EPERM still proves the process exists; ESRCH alone
    // means it is gone.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

bool handle_private_to_user(int handle) {
    struct ::stat status;
    // 022 covers the write bits of group and others: 0644 passes, 0664 leaves 020 and is refused.
    return ::fstat(handle, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 022) == 0;
}

void kill_process_now() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);
}

namespace {

void fill_identity(const struct ::stat &status, file_identity &identity) {
    identity.device = static_cast<unsigned long long>(status.st_dev);
    identity.inode = static_cast<unsigned long long>(status.st_ino);
}

const int held_signals[] = {SIGTERM, SIGHUP, SIGQUIT};
int hold_depth = 0;
sigset_t mask_before_hold;

} // namespace

int identity_of_path(const char *path, file_identity &identity) {
    std::string host;
    struct ::stat status;
    if (!dos::host::host_path(path, host))
        return static_cast<int>(dos::fail(-3));
    if (::stat(host.c_str(), &status) != 0)
        return failed();
    fill_identity(status, identity);
    return 0;
}

int identity_of_handle(int handle, file_identity &identity) {
    struct ::stat status;
    if (::fstat(handle, &status) != 0)
        return failed();
    fill_identity(status, identity);
    return 0;
}

int make_private_directory(const char *path) {
    std::string host;
    if (!dos::host::host_path(path, host))
        return static_cast<int>(dos::fail(-3));
    if (::mkdir(host.c_str(), 0700) != 0 && errno != EEXIST)
        return failed();
    struct ::stat status;
    // The directory may have existed already, so its kind, owner and mode are checked. lstat does
    // not follow a symbolic link, so a link fails the directory test.
    if (::lstat(host.c_str(), &status) != 0)
        return failed();
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 022) != 0) {
        error_number = E_ACCESS_DENIED;
        return -1;
    }
    return 0;
}

void hold_ending_signals(bool interrupt_too) {
    sigset_t held;
    sigemptyset(&held);
    for (int number : held_signals)
        sigaddset(&held, number);
    if (interrupt_too)
        sigaddset(&held, SIGINT);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    // An inner hold can still add SIGINT to the blocked set, which then stays blocked until the
    // outermost release.
    if (hold_depth++ == 0)
        mask_before_hold = before;
}

void release_ending_signals() {
    if (hold_depth == 0 || --hold_depth > 0)
        return;
    ::pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

namespace {

const int noted_signals[] = {SIGTERM, SIGHUP};
struct sigaction before_noting[2];
bool noting = false;
volatile sig_atomic_t noted = 0;

void note_signal(int number) { noted = number; }

} // namespace

void note_ending_signals() {
    if (noting)
        return;
    noting = true;
    noted = 0;
    struct sigaction noting_action{};
    noting_action.sa_handler = note_signal;   // no SA_RESTART: a waiting read returns
    sigemptyset(&noting_action.sa_mask);
    for (int i = 0; i < 2; ++i) {
        ::sigaction(noted_signals[i], nullptr, &before_noting[i]);
        // A signal ignored beforehand, as under nohup, stays ignored and is never noted.
        if (before_noting[i].sa_handler != SIG_IGN)
            ::sigaction(noted_signals[i], &noting_action, nullptr);
    }
}

int noted_ending_signal() { return noted; }

void stop_noting_ending_signals() {
    if (!noting)
        return;
    noting = false;
    for (int i = 0; i < 2; ++i)
        ::sigaction(noted_signals[i], &before_noting[i], nullptr);
    // Raised again only after the earlier dispositions are back, so the signal now takes the
    // course it would have had. If several arrived, the last one noted is raised.
    if (int number = noted) {
        noted = 0;
        ::raise(number);
    }
}

bool terminal_hung_up(int handle) {
    struct ::termios settings;
    // A handle that is simply no terminal fails with another code, such as ENOTTY, and does not
    // count as hung up.
    return ::tcgetattr(handle, &settings) != 0 && errno == EIO;
}

// With the signal ignored, a write past the file size limit fails with EFBIG instead of ending the
// process.
void fail_oversized_writes() { ::signal(SIGXFSZ, SIG_IGN); }

} // namespace rt
