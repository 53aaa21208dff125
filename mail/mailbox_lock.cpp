// Taking and releasing a mailbox's lock: first the dot file, then the fcntl
// lock, each retried for a few seconds while another program holds it.
#include "mail/mailbox_lock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/file_locks.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/sysinfo.h"

namespace mail {

namespace {

constexpr auto RETRY_PAUSE = std::chrono::milliseconds(20);
constexpr long STALE_SECONDS = 5 * 60;

using clock_type = std::chrono::steady_clock;

// The process identifier a dot file of ours holds, or 0 (other programs
// leave it empty).
long holder_of(const char *dot_path) {
    int handle = rt::open(dot_path, rt::OPEN_READ);
    if (handle < 0)
        return 0;
    char text[24] = {};
    int got = rt::read(handle, text, sizeof text - 1);
    rt::close(handle);
    char *end = nullptr;
    long id = got > 0 ? std::strtol(text, &end, 10) : 0;
    return (id > 0 && end != nullptr && *end == '\n') ? id : 0;
}

// A dot file older than five minutes, or one whose holder no longer runs,
// was left by a program that died.
bool remove_if_stale(const char *dot_path) {
    rt::file_status status;
    if (rt::stat(dot_path, &status) != 0)
        return true;   // gone already: try again at once
    long holder = holder_of(dot_path);
    bool dead = holder != 0 && !rt::host_process_exists(holder);
    if (!dead && rt::time(nullptr) - static_cast<long>(status.st_mtime) < STALE_SECONDS)
        return false;
    rt::unlink(dot_path);
    return true;
}

// LOCK_TAKEN with lock.dot_path set, or without it when the directory does
// not let us create files (the fcntl lock then guards the mailbox alone).
lock_result take_dot_lock(const std::string &dot_path, clock_type::time_point deadline, mailbox_lock &lock) {
    for (;;) {
        int handle = rt::create_new_file(dot_path.c_str(), true);
        if (handle >= 0) {
            // Our process identifier, so a lock left by a crash is known stale at once.
            std::string holder = std::to_string(rt::host_process_id()) + "\n";
            rt::write(handle, holder.data(), static_cast<unsigned>(holder.size()));
            rt::close(handle);
            lock.dot_path = strdup(dot_path.c_str());
            return LOCK_TAKEN;
        }
        if (rt::error_number == rt::E_ACCESS_DENIED || rt::error_number == rt::E_WRITE_PROTECTED)
            return LOCK_TAKEN;
        if (rt::error_number != rt::E_EXISTS)
            return LOCK_FAILED;
        if (remove_if_stale(dot_path.c_str()))
            continue;
        if (clock_type::now() >= deadline)
            return LOCK_BUSY;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

int open_mailbox(const char *path, bool create) {
    int handle = rt::open(path, rt::OPEN_READ_WRITE);
    if (handle >= 0 || !create || rt::error_number != rt::E_FILE_NOT_FOUND)
        return handle;
    handle = rt::create_new_file(path, false);
    if (handle < 0 && rt::error_number == rt::E_EXISTS)
        handle = rt::open(path, rt::OPEN_READ_WRITE);
    return handle;
}

lock_result take_file_lock(int handle, clock_type::time_point deadline) {
    for (;;) {
        if (rt::lock_handle(handle) == 0)
            return LOCK_TAKEN;
        if (rt::error_number != rt::E_ACCESS_DENIED)
            return LOCK_FAILED;
        if (clock_type::now() >= deadline)
            return LOCK_BUSY;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

} // namespace

lock_result take_mailbox_lock(const char *path, bool create, mailbox_lock &lock, int wait_seconds) {
    lock = mailbox_lock{};
    clock_type::time_point deadline = clock_type::now() + std::chrono::seconds(wait_seconds);
    lock_result result = take_dot_lock(std::string(path) + ".lock", deadline, lock);
    if (result != LOCK_TAKEN)
        return result;
    lock.handle = open_mailbox(path, create);
    result = lock.handle >= 0 ? take_file_lock(lock.handle, deadline) : LOCK_FAILED;
    if (result != LOCK_TAKEN) {
        int saved = rt::error_number;
        release_mailbox_lock(lock);
        rt::error_number = saved;
    }
    return result;
}

void release_mailbox_lock(mailbox_lock &lock) {
    if (lock.handle >= 0) {
        rt::unlock_handle(lock.handle);
        rt::close(lock.handle);
    }
    if (lock.dot_path != nullptr) {
        rt::unlink(lock.dot_path);
        std::free(lock.dot_path);
    }
    lock = mailbox_lock{};
}

void report_lock_busy(const char *path) {
    std::printf("\"%s\" is locked by another program; try again later\n", path);
}

bool lock_for_rewrite(const char *path, bool create, mailbox_lock &lock) {
    lock_result taken = take_mailbox_lock(path, create, lock);
    if (taken == LOCK_BUSY)
        report_lock_busy(path);
    else if (taken != LOCK_TAKEN)
        rt::perrorf("rewriting \"%s\"", path);
    return taken == LOCK_TAKEN;
}

} // namespace mail
