// Running a command line through the user's shell: SHELL with "-c", else
// COMSPEC with the switch character and c.  The shell is run by its path,
// with this process's environment.
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/startup.h"

namespace rt {

namespace {

constexpr unsigned EXECUTE_BITS = 0111;

bool executable(const char *path) {
    file_status status;
    return rt::stat(path, &status) == 0 && (status.st_mode & EXECUTE_BITS) != 0;
}

} // namespace

int system(const char *command) {
    char option[] = "-c";
    const char *shell = rt::getenv("SHELL");
    if (shell == nullptr) {
        shell = rt::getenv("COMSPEC");
        option[0] = switch_character();
    }
    if (shell == nullptr) {
        error_number = E_FILE_NOT_FOUND;
        return -1;
    }
    if (command == nullptr)
        return executable(shell) ? 1 : 0;
    char *const argv[] = {const_cast<char *>(shell), option, const_cast<char *>(command), nullptr};
    if (spawnve(shell, argv, nullptr) != 0)
        return -1;
    return child_return_code() & 0xFF;
}

} // namespace rt
