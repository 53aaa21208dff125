// One append under the mailbox lock: at the end of the file, committed to the
// disk before the lock goes, and cut back to the old size when a write fails.
#include "mail/mailbox_append.h"

#include "mail/fault_points.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/process.h"

namespace mail {

namespace {

// Cuts the file back to `size` (a zero-byte write truncates).
void cut_back(int handle, long size) {
    rt::lseek(handle, size, SEEK_SET);
    rt::write(handle, "", 0);
    rt::commit_handle(handle);
}

// The ending signals, held back while the append is under way, take
// effect once it is committed or cut back and the lock is gone.
void close_append(locked_append &append) {
    // The stream owns the lock's handle: closing it closes the handle.
    if (append.stream != nullptr) {
        rt::unlock_handle(append.lock.handle);
        std::fclose(append.stream);
        append.lock.handle = -1;
        append.stream = nullptr;
        rt::release_ending_signals();
    }
    release_mailbox_lock(append.lock);
}

} // namespace

bool ends_with_newline(int handle, long size) {
    char last = '\n';
    if (size > 0 && rt::lseek(handle, size - 1, SEEK_SET) == size - 1 && rt::read(handle, &last, 1) != 1)
        last = '\n';
    rt::lseek(handle, 0, SEEK_END);
    return last == '\n';
}

int begin_append(const char *path, locked_append &append) {
    append = locked_append{};
    lock_result taken = take_mailbox_lock(path, true, append.lock);
    if (taken != LOCK_TAKEN && taken != LOCK_FAILED) {
        report_lock_failure(taken, path, "%s");
        return -2;
    }
    if (taken != LOCK_TAKEN)
        return -1;
    append.start_size = rt::lseek(append.lock.handle, 0, SEEK_END);
    append.stream = append.start_size >= 0 ? rt::fdopen(append.lock.handle, "ab") : nullptr;
    if (append.stream == nullptr) {
        int saved = rt::error_number;
        release_mailbox_lock(append.lock);
        rt::error_number = saved;
        return -1;
    }
    // A signal must not end the program with half a message in the file.
    // (An interrupt stops the copy, which then cuts the file back.)
    rt::hold_ending_signals(false);
    if (!ends_with_newline(append.lock.handle, append.start_size))
        std::fputc('\n', append.stream);
    return 0;
}

int finish_append(locked_append &append) {
    bool failed = std::fflush(append.stream) != 0 || std::ferror(append.stream) || fault_write_fails("append");
    if (!failed)
        failed = rt::commit_handle(append.lock.handle) != 0;
    int saved = rt::error_number;
    if (failed) {
        if (saved == 0)
            saved = rt::E_NO_SPACE;
        cut_back(append.lock.handle, append.start_size);
    }
    close_append(append);
    rt::error_number = saved;
    return failed ? -1 : 0;
}

void abandon_append(locked_append &append) {
    if (append.stream != nullptr) {
        std::fflush(append.stream);
        cut_back(append.lock.handle, append.start_size);
    }
    close_append(append);
}

} // namespace mail
