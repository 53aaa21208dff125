// Taking and removing a dot file: ourselves where the directory lets us,
// else through the host's helper; a stale lock is removed when it can be,
// and reported when it cannot, instead of being waited for.
#include "mail/dot_lock.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "mail/fault_points.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/sysinfo.h"

namespace mail {

namespace {

using clock_type = std::chrono::steady_clock;

constexpr auto RETRY_PAUSE = std::chrono::milliseconds(20);
constexpr long STALE_SECONDS = 5 * 60;
constexpr const char *HELPER = "dotlockfile";

// The helper's answers (its exit codes are those of lockfile_create).
enum : int { HELPER_TAKEN = 0, HELPER_BUSY = 4, HELPER_STALE_KEPT = 8, HELPER_MISSING = -1 };

// The process identifier a dot file holds, or 0 (some programs leave it empty).
long holder_of(const char *dot_path) {
    int handle = rt::open(dot_path, rt::OPEN_READ);
    if (handle < 0)
        return 0;
    char text[24] = {};
    int got = rt::read(handle, text, sizeof text - 1);
    rt::close(handle);
    char *end = nullptr;
    long id = got > 0 ? std::strtol(text, &end, 10) : 0;
    return (id > 0 && end != nullptr && (*end == '\n' || *end == '\0')) ? id : 0;
}

enum class staleness { live, removed, kept };

// A dot file whose holder no longer runs, or older than five minutes, was
// left by a program that died: it is removed.  A name that exists without
// a file behind it (a dangling link) is treated the same way.
staleness remove_if_stale(const char *dot_path) {
    rt::file_status status;
    bool found = rt::stat(dot_path, &status) == 0;
    if (found) {
        long holder = holder_of(dot_path);
        bool dead = holder != 0 && !rt::host_process_exists(holder);
        if (!dead && rt::time(nullptr) - static_cast<long>(status.st_mtime) < STALE_SECONDS)
            return staleness::live;
    }
    if (rt::unlink(dot_path) == 0)
        return staleness::removed;
    if (rt::error_number == rt::E_FILE_NOT_FOUND || rt::error_number == rt::E_PATH_NOT_FOUND)
        return staleness::removed;   // gone meanwhile: try again at once
    return staleness::kept;
}

// Runs the helper once: one of the HELPER_ codes, or another failure code.
// The ending signals wait while it runs, so that they never stop it (and
// with it us) halfway, leaving its temporary files in the spool.
int run_helper(const char *action, const char *dot_path) {
    const char *args[] = {HELPER, "-q", action, "-r", "0", "-p", dot_path, nullptr};
    if (std::strcmp(action, "-u") == 0) {
        args[3] = dot_path;
        args[4] = nullptr;
    }
    rt::hold_ending_signals();
    int result = rt::spawnvp(HELPER, const_cast<char *const *>(args)) != 0 ? HELPER_MISSING : rt::child_return_code();
    rt::release_ending_signals();
    return result;
}

bool made_by_us(const std::string &dot_path, dot_lock &lock) {
    int handle = rt::create_new_file(dot_path.c_str(), true);
    if (handle < 0)
        return false;
    std::string holder = std::to_string(rt::host_process_id()) + "\n";
    rt::write(handle, holder.data(), static_cast<unsigned>(holder.size()));
    rt::close(handle);
    lock.path = strdup(dot_path.c_str());
    return true;
}

// One attempt through the helper; `busy` means try again.
dot_result attempt_with_helper(const std::string &dot_path, dot_lock &lock) {
    switch (run_helper("-l", dot_path.c_str())) {
    case HELPER_TAKEN:
        lock.path = strdup(dot_path.c_str());
        lock.by_helper = true;
        return dot_result::taken;
    case HELPER_BUSY:
        return dot_result::busy;
    case HELPER_STALE_KEPT:
        return dot_result::stale_kept;
    default:
        return dot_result::refused;
    }
}

bool directory_refuses() { return rt::error_number == rt::E_ACCESS_DENIED || rt::error_number == rt::E_WRITE_PROTECTED; }

} // namespace

dot_result take_dot_lock(const char *file, clock_type::time_point deadline, dot_lock &lock) {
    lock = dot_lock{};
    std::string dot_path = std::string(file) + ".lock";
    bool helper = false;
    for (;;) {
        if (helper) {
            dot_result result = attempt_with_helper(dot_path, lock);
            if (result != dot_result::busy)
                return result;
        } else if (made_by_us(dot_path, lock)) {
            return dot_result::taken;
        } else if (directory_refuses()) {
            helper = true;
            continue;
        } else if (rt::error_number != rt::E_EXISTS) {
            return dot_result::failed;
        } else {
            staleness stale = remove_if_stale(dot_path.c_str());
            if (stale == staleness::removed)
                continue;
            if (stale == staleness::kept) {
                // The helper may remove what the directory lets only its group remove.
                dot_result result = attempt_with_helper(dot_path, lock);
                if (result == dot_result::refused)
                    return dot_result::stale_kept;
                if (result != dot_result::busy)
                    return result;
                helper = true;
            }
        }
        if (clock_type::now() >= deadline)
            return dot_result::busy;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

void release_dot_lock(dot_lock &lock) {
    if (lock.path != nullptr) {
        if (lock.by_helper)
            run_helper("-u", lock.path);
        else
            rt::unlink(lock.path);
        std::free(lock.path);
    }
    lock = dot_lock{};
}

} // namespace mail
