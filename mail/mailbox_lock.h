// The lock that mail programs on POSIX share for a mailbox: the dot file
// "<mailbox>.lock", created exclusively and holding our process identifier
// (one older than 5 minutes, or whose process no longer runs, is stale and
// removed), plus an fcntl write lock on the whole mailbox.  Everything
// that changes a mailbox (quitting, delivery, save/write/copy) holds it.
// Owned by the core (mailbox_lock.cpp).
//
// Note: fcntl locks belong to the process and the file; closing ANY handle
// of the locked file releases them.  Keep other handles of the file open
// until the lock is released.
#pragma once

namespace mail {

struct mailbox_lock {
    int handle = -1;          // the mailbox, open for reading and writing
    char *dot_path = nullptr; // "<mailbox>.lock" while held, else null
};

enum lock_result {
    LOCK_TAKEN = 0,
    LOCK_FAILED = -1,   // the file could not be opened or locked: rt::error_number says why
    LOCK_BUSY = -2,     // another program held the lock for several seconds
};

// Takes the lock on `path`, opening the file for reading and writing (and
// creating it, owner-only, when `create` is set).  Waits up to
// `wait_seconds` for a lock another program holds.
lock_result take_mailbox_lock(const char *path, bool create, mailbox_lock &lock, int wait_seconds = 5);

// Releases both locks and closes the handle.
void release_mailbox_lock(mailbox_lock &lock);

// "\"%s\" is locked by another program; try again later\n", for LOCK_BUSY.
void report_lock_busy(const char *path);

// Takes the lock to rewrite a file; false after reporting why it could not
// (busy, or "rewriting \"%s\"" through perrorf).
bool lock_for_rewrite(const char *path, bool create, mailbox_lock &lock);

} // namespace mail
