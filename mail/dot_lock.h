// The dot file "<file>.lock" that mail programs and deliverers on POSIX
// honour: made exclusively and holding our process identifier, so a lock
// left by a process that died is known stale at once (one older than five
// minutes is stale too).  Where the directory refuses the file (a spool
// writable by its group only) the host's setgid helper `dotlockfile` makes
// and removes it for us.  Internal to the core (dot_lock.cpp, used by
// mailbox_lock.cpp).
#pragma once

#include <chrono>

namespace mail {

struct dot_lock {
    char *path = nullptr;        // "<file>.lock" while held, else null
    bool by_helper = false;      // made by the helper, which removes it too
};

enum class dot_result {
    taken,
    busy,        // another program held it until the deadline
    stale_kept,  // a stale lock is in the way and cannot be removed
    refused,     // no dot file can be made here (directory and helper refuse)
    failed,      // another error: rt::error_number says why
};

// Takes the dot file of `file`, waiting for another holder until `deadline`.
dot_result take_dot_lock(const char *file, std::chrono::steady_clock::time_point deadline, dot_lock &lock);

// Removes the dot file when it is held.
void release_dot_lock(dot_lock &lock);

} // namespace mail
