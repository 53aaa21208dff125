// One locked append to a mailbox or any mail file, used by save, write, copy
// and by delivery.  Owned by the core (mailbox_append.cpp).
//
//     locked_append out;
//     if (begin_append(path, out) != 0) ...report...
//     ...write to out.stream...
//     if (finish_append(out) != 0) ...report: nothing of this append is left...
//
// finish_append flushes the stream, commits it to disk and releases the
// lock; when any write failed it cuts the file back to its size before the
// append, so a full disk never leaves half a message behind.  Between the
// two the ending signals (termination, hang-up, quit) are held back: they
// take effect once the append is whole or gone.
//
// A file whose last line lacks its newline gets one before the appended
// text, so an appended "From " line always starts a line of its own and the
// file's last message never swallows the new one.
#pragma once

#include <cstdio>

#include "mail/mailbox_lock.h"

namespace mail {

struct locked_append {
    mailbox_lock lock;
    std::FILE *stream = nullptr;
    long start_size = 0;      // the file's size when the append began (0: a new file)
};

// 0; -1 with rt::error_number set (the caller reports the name through
// perrorf); -2 when another program's lock was in the way (busy, or a stale
// lock that cannot be removed: already reported).
int begin_append(const char *path, locked_append &append);

// 0, or -1 with rt::error_number set after the file was cut back.
int finish_append(locked_append &append);

// The `size` bytes of the file at `handle` are empty or end with a newline
// (a failed read counts as a newline: nothing is added on a guess).
bool ends_with_newline(int handle, long size);

// Gives the append up: cuts the file back and releases the lock.
void abandon_append(locked_append &append);

} // namespace mail
