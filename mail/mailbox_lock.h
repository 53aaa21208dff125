// The lock that mail programs on POSIX share for a mailbox: the dot file
// "<mailbox>.lock" (dot_lock.h) plus an fcntl write lock on the whole
// mailbox.  Everything that changes a mailbox (quitting, delivery,
// save/write/copy) holds it; a rewrite never goes on without the dot file,
// since deliverers that honour only the dot file would append meanwhile.
// Owned by the core (mailbox_lock.cpp).
//
// Note: fcntl locks belong to the process and the file; closing ANY handle
// of the locked file releases them.  Keep other handles of the file open
// until the lock is released.
#pragma once

#include "mail/dot_lock.h"

namespace mail {

struct mailbox_lock {
    int handle = -1;          // the mailbox, open for reading and writing
    dot_lock dot;             // the dot file, when one could be made
};

enum lock_result {
    LOCK_TAKEN = 0,
    LOCK_FAILED = -1,   // the file could not be opened or locked: rt::error_number says why
    LOCK_BUSY = -2,     // another program held the lock until the deadline
    LOCK_STALE = -3,    // a stale dot file is in the way and cannot be removed
    LOCK_NO_DOT = -4,   // no dot file can be made, and the caller needs one
};

// Whether the caller may go on with the fcntl lock alone where no dot file
// can be made beside the file (appends and loads may; rewrites may not).
enum class dot_need { wanted, required };

// Takes the lock on `path`, opening the file for reading and writing (and
// creating it, owner-only, when `create` is set).  Waits up to the lock
// deadline (5 seconds; `short_wait`: 1 second) for a lock another program holds.
lock_result take_mailbox_lock(const char *path, bool create, mailbox_lock &lock, dot_need need = dot_need::wanted,
                              bool short_wait = false);

// Takes the shared fcntl lock on a file that is only read (no dot file, no
// handle for writing), waiting up to the short deadline; false when it is
// busy or cannot be had.  rt::unlock_handle releases it.
bool take_reading_lock(int handle);

// Releases both locks and closes the handle.
void release_mailbox_lock(mailbox_lock &lock);

// Says why the lock could not be had: a message for the busy, stale and
// missing dot file, else `context` (a format taking the path) through perrorf.
void report_lock_failure(lock_result result, const char *path, const char *context);

// Takes the lock to rewrite a file (the dot file required); false after
// reporting why it could not (context "rewriting \"%s\"").
bool lock_for_rewrite(const char *path, bool create, mailbox_lock &lock);

} // namespace mail
