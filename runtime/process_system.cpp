// Running a command line through the user's shell: SHELL with "-c", else
// COMSPEC with the switch character and c, else the image's own shell (the
// host's standard shell).  The shell is run by its path, with this
// process's environment.
#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/process_internal.h"
#include "runtime/startup.h"

namespace rt {

namespace {

constexpr unsigned EXECUTE_BITS = 0111;

bool executable(const char *path) {
    file_status status;
    return rt::stat(path, &status) == 0 && (status.st_mode & EXECUTE_BITS) != 0;
}

const char *variable(const char *name) {
    const char *value = rt::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

} // namespace

namespace process {

bool find_command_shell(command_shell &shell) {
    shell.option[0] = '-';
    shell.option[1] = 'c';
    shell.option[2] = '\0';
    shell.path = variable("SHELL");
    if (shell.path == nullptr) {
        shell.path = variable("COMSPEC");
        shell.option[0] = switch_character();
    }
    if (shell.path == nullptr && dos::image().default_shell != nullptr) {
        shell.path = dos::image().default_shell();
        shell.option[0] = '-';
    }
    if (shell.path == nullptr) {
        error_number = E_FILE_NOT_FOUND;
        return false;
    }
    return true;
}

} // namespace process

int system(const char *command) {
    process::command_shell shell;
    if (!process::find_command_shell(shell))
        return -1;
    if (command == nullptr)
        return executable(shell.path) ? 1 : 0;
    char *const argv[] = {const_cast<char *>(shell.path), shell.option, const_cast<char *>(command), nullptr};
    if (spawnve(shell.path, argv, nullptr) != 0)
        return -1;
    return child_return_code() & 0xFF;
}

} // namespace rt
