// The host image's program runs: a program is started with posix_spawn and
// waited for.  It receives its whole argument vector as the host's own
// argument vector (the host has no command-tail limit) and the environment
// strings it is given.  A program file NAME.com or NAME.exe that does not
// exist is run as NAME when that is an executable file, so that a DOS-style
// search finds the host's programs.
#include "runtime/dos_host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace rt::dos::host {

namespace {

int last_child_code = 0;

bool exists(const std::string &path) {
    struct ::stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool executable_file(const std::string &path) {
    struct ::stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool has_dos_program_extension(const std::string &path) {
    if (path.size() < 5)
        return false;
    const char *extension = path.c_str() + path.size() - 4;
    return ::strcasecmp(extension, ".com") == 0 || ::strcasecmp(extension, ".exe") == 0;
}

// The host file to run for a DOS program path.
std::string program_file(const std::string &path) {
    if (!exists(path) && has_dos_program_extension(path)) {
        std::string stem = path.substr(0, path.size() - 4);
        if (stem.back() != '/' && executable_file(stem))
            return stem;
    }
    return path;
}

// The strings of a DOS environment block, up to its empty string.
std::vector<char *> block_strings(const char *block, std::size_t size) {
    std::vector<char *> strings;
    std::size_t at = 0;
    while (at < size && block[at] != '\0') {
        strings.push_back(const_cast<char *>(block + at));
        at += std::strlen(block + at) + 1;
    }
    return strings;
}

// The child's environment: never an argument entry ('~'), which is not a
// variable.
std::vector<char *> child_environment(const program_request &request) {
    std::vector<char *> strings;
    if (request.envp) {
        for (char *const *e = request.envp; *e; ++e)
            strings.push_back(*e);
    } else if (request.environment_block) {
        strings = block_strings(request.environment_block, request.environment_size);
    }
    std::vector<char *> kept;
    for (char *text : strings)
        if (text[0] != '~')
            kept.push_back(text);
    kept.push_back(nullptr);
    return kept;
}

std::vector<char *> child_arguments(const program_request &request) {
    std::vector<char *> arguments;
    if (request.argv)
        for (char *const *a = request.argv; *a; ++a)
            arguments.push_back(*a);
    if (arguments.empty())
        arguments.push_back(const_cast<char *>(request.path));
    arguments.push_back(nullptr);
    return arguments;
}

// Breaks while the child runs: the child gets the interrupt with the default
// action (it ends) unless breaks are ignored, and this process ignores it
// until the child has ended.
struct interrupt_during_child {
    struct sigaction saved;
    bool child_ignores;

    interrupt_during_child() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &saved);
        child_ignores = saved.sa_handler == SIG_IGN;
    }
    ~interrupt_during_child() { ::sigaction(SIGINT, &saved, nullptr); }
};

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -dos_code(errno);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return (128 + WTERMSIG(status)) & 0xFF;
    return 0xFF;
}

long load_and_execute(const program_request &request) {
    std::string path;
    if (request.path == nullptr || !host_path(request.path, path))
        return -3;
    if (path.empty())
        return -2;
    path = program_file(path);
    std::vector<char *> arguments = child_arguments(request);
    std::vector<char *> environment = child_environment(request);

    interrupt_during_child interrupt;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (!interrupt.child_ignores) {
        sigaddset(&signals, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        flags |= POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t child = 0;
    int error = ::posix_spawn(&child, path.c_str(), nullptr, &attributes, arguments.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return -dos_code(error);
    int code = wait_for(child);
    if (code < 0)
        return code;
    last_child_code = code;
    return 0;
}

int child_return_code() { return last_child_code; }

// The break vector is the host's SIGINT disposition.
void (*break_routine)() = nullptr;

void call_break_routine(int) {
    if (break_routine)
        break_routine();
}

break_action get_break() {
    struct sigaction current;
    ::sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
        return break_action::ignore;
    if (current.sa_handler == SIG_DFL)
        return break_action::end_program;
    return break_action::call_routine;
}

// The routine returns to the interrupted call (SA_RESTART) and may leave by
// a non-local jump, so the interrupt is not held blocked while it runs.
void set_break(break_action action, void (*routine)()) {
    struct sigaction disposition{};
    sigemptyset(&disposition.sa_mask);
    switch (action) {
    case break_action::end_program: disposition.sa_handler = SIG_DFL; break;
    case break_action::ignore: disposition.sa_handler = SIG_IGN; break;
    case break_action::call_routine:
        break_routine = routine;
        disposition.sa_handler = call_break_routine;
        disposition.sa_flags = SA_RESTART | SA_NODEFER;
        break;
    }
    ::sigaction(SIGINT, &disposition, nullptr);
}

} // namespace
} // namespace rt::dos::host

namespace rt::dos {

void install_host_process_services(services &table) {
    table.load_and_execute = host::load_and_execute;
    table.child_return_code = host::child_return_code;
    table.get_break = host::get_break;
    table.set_break = host::set_break;
}

} // namespace rt::dos
