// Taking and releasing a mailbox's lock: first the dot file, then the fcntl
// lock, each retried until one deadline while another program holds it.
#include "mail/mailbox_lock.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "mail/fault_points.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

using clock_type = std::chrono::steady_clock;

// A waiter sleeps this long between tries, so a 5-second wait allows at most about 250 of them.
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(20);
constexpr auto LOCK_WAIT = std::chrono::seconds(5);
constexpr auto SHORT_LOCK_WAIT = std::chrono::seconds(1);

// Returns a negative handle with rt::error_number set on failure. Only a missing file leads to
// creation; any other open error is returned as it is.
int open_mailbox(const char *path, bool create) {
    int handle = rt::open(path, rt::OPEN_READ_WRITE);
    if (handle >= 0 || !create || rt::error_number != rt::E_FILE_NOT_FOUND)
        return handle;
    handle = rt::create_new_file(path, false);
    // Another program may create the file between the two calls above; its file is then opened
    // instead of failing.
    if (handle < 0 && rt::error_number == rt::E_EXISTS)
        handle = rt::open(path, rt::OPEN_READ_WRITE);
    return handle;
}

// The lock is tried before the clock is read, so even a deadline already used up by the dot file
// gets one try. Only E_ACCESS_DENIED counts as held by another program and is retried; other
// errors end the wait at once.
lock_result take_file_lock(int handle, clock_type::time_point deadline, int (*lock)(int) = rt::lock_handle) {
    for (;;) {
        if (lock(handle) == 0)
            return LOCK_TAKEN;
        if (rt::error_number != rt::E_ACCESS_DENIED)
            return LOCK_FAILED;
        if (clock_type::now() >= deadline)
            return LOCK_BUSY;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

lock_result from_dot_result(dot_result result, dot_need need) {
    switch (result) {
    case dot_result::taken: return LOCK_TAKEN;
    case dot_result::busy: return LOCK_BUSY;
    case dot_result::stale_kept: return LOCK_STALE;
    // With `wanted`, a refused dot file still counts as taken, and the caller goes on to the fcntl
    // lock alone.
    case dot_result::refused: return need == dot_need::required ? LOCK_NO_DOT : LOCK_TAKEN;
    case dot_result::failed: break;
    }
    return LOCK_FAILED;
}

} // namespace

lock_result take_mailbox_lock(const char *path, bool create, mailbox_lock &lock, dot_need need, bool short_wait) {
    // Whatever `lock` held is forgotten here, not released, so pass one that holds nothing.
    lock = mailbox_lock{};
    // Both locks share this deadline: if the dot file takes 4 of the 5 seconds, about 1 is left
    // for the fcntl lock.
    clock_type::time_point deadline = clock_type::now() + lock_wait(short_wait ? SHORT_LOCK_WAIT : LOCK_WAIT);
    lock_result result = from_dot_result(take_dot_lock(path, deadline, lock.dot), need);
    if (result == LOCK_TAKEN) {
        lock.handle = open_mailbox(path, create);
        result = lock.handle >= 0 ? take_file_lock(lock.handle, deadline) : LOCK_FAILED;
    }
    if (result != LOCK_TAKEN) {
        // Releasing makes further runtime calls that may change the error number, which
        // report_lock_failure still needs.
        int saved = rt::error_number;
        release_mailbox_lock(lock);
        rt::error_number = saved;
    }
    return result;
}

bool take_reading_lock(int handle) {
    return take_file_lock(handle, clock_type::now() + lock_wait(SHORT_LOCK_WAIT), rt::lock_handle_shared) == LOCK_TAKEN;
}

// Undoes the taking in reverse, the dot file last. Also accepts a half-taken lock whose handle is
// still -1.
void release_mailbox_lock(mailbox_lock &lock) {
    if (lock.handle >= 0) {
        rt::unlock_handle(lock.handle);
        rt::close(lock.handle);
    }
    release_dot_lock(lock.dot);
    lock = mailbox_lock{};
}

void report_lock_failure(lock_result result, const char *path, const char *context) {
    switch (result) {
    case LOCK_BUSY:
        std::printf("\"%s\" is locked by another program; try again later\n", path);
        break;
    case LOCK_STALE:
        std::printf("\"%s.lock\" is an old lock that mail cannot remove; \"%s\" is left as it is\n", path, path);
        break;
    case LOCK_NO_DOT:
        std::printf("No lock file can be made for \"%s\"; it is left as it is\n", path);
        break;
    // LOCK_FAILED ends here; rt::error_number must still be the one the failure left.
    default:
        rt::perrorf(context, path);
        break;
    }
}

bool lock_for_rewrite(const char *path, bool create, mailbox_lock &lock) {
    lock_result taken = take_mailbox_lock(path, create, lock, dot_need::required);
    if (taken != LOCK_TAKEN)
        report_lock_failure(taken, path, "rewriting \"%s\"");
    return taken == LOCK_TAKEN;
}

} // namespace mail
