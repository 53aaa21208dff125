// The test build's hooks (MAIL_TEST_BUILD), and their inert form in the
// program that is installed.
#include "mail/fault_points.h"

#ifdef MAIL_TEST_BUILD

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/startup.h"

namespace mail {

namespace {

// The armed point's name matches and its action is `action` ("" for kill).
bool armed(const char *point, const char *action) {
    const char *setting = rt::getenv("MAIL_FAULT");
    if (setting == nullptr || point == nullptr || *point == '\0')
        return false;
    std::size_t length = std::strlen(point);
    // A setting shorter than the point's name differs at its terminating null, so `setting +
    // length` below stays inside the string.
    if (std::strncmp(setting, point, length) != 0)
        return false;
    const char *rest = setting + length;
    // Requiring the end here keeps "save:fail" from killing at "save", and "save2" from arming it.
    if (*action == '\0')
        return *rest == '\0';
    return *rest == ':' && std::strcmp(rest + 1, action) == 0;
}

} // namespace

// One setting arms at most one of these actions; with ":fail" all three tests miss and the call
// does nothing.
void fault_point(const char *point) {
    if (armed(point, ""))
        rt::kill_process_now();
    if (armed(point, "term"))
        std::raise(SIGTERM);
    if (armed(point, "int"))
        std::raise(SIGINT);
}

bool fault_write_fails(const char *point) {
    if (!armed(point, "fail"))
        return false;
    rt::error_number = rt::E_NO_SPACE;
    return true;
}

std::chrono::milliseconds lock_wait(std::chrono::milliseconds normal) {
    const char *setting = rt::getenv("MAIL_LOCK_WAIT");
    // Without the empty check, strtol would consume nothing, leave `*end` null and yield a wait of
    // 0.
    if (setting == nullptr || *setting == '\0')
        return normal;
    char *end = nullptr;
    long milliseconds = std::strtol(setting, &end, 10);
    // "250" gives 250 ms and "0" no wait; "250ms" or "-1" falls back to `normal`.
    return *end == '\0' && milliseconds >= 0 ? std::chrono::milliseconds(milliseconds) : normal;
}

} // namespace mail

#else

namespace mail {

// Same signatures as above, so callers need no #ifdef.
void fault_point(const char *) {}
bool fault_write_fails(const char *) { return false; }
std::chrono::milliseconds lock_wait(std::chrono::milliseconds normal) { return normal; }

} // namespace mail

#endif
