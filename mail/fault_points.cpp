// The environment-armed fault hook.
#include "mail/fault_points.h"

#include <csignal>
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
    // The prefix match alone is not enough: for point "edit", the setting "editor" leaves "or",
    // which is neither empty nor a ':' with the action, so nothing is armed.
    std::size_t length = std::strlen(point);
    if (std::strncmp(setting, point, length) != 0)
        return false;
    const char *rest = setting + length;
    if (*action == '\0')
        return *rest == '\0';
    return *rest == ':' && std::strcmp(rest + 1, action) == 0;
}

} // namespace

void fault_point(const char *point) {
    if (armed(point, ""))
        rt::kill_process_now();
    // Unlike the kill, a raised SIGTERM can be handled, and execution continues here if the
    // handler returns.
    if (armed(point, "term"))
        std::raise(SIGTERM);
}

// Nothing is written or undone here; the caller has to treat true as its own write failing.
bool fault_write_fails(const char *point) {
    if (!armed(point, "fail"))
        return false;
    rt::error_number = rt::E_NO_SPACE;
    return true;
}

} // namespace mail
