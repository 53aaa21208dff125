// The host image's program runs: a program is started with posix_spawn and
// waited for, or started with one of its standard handles on a pipe and
// waited for later.  It receives its whole argument vector as the host's own
// argument vector (the host has no command-tail limit) and the environment
// strings it is given.  A program file NAME.com or NAME.exe that does not
// exist is run as NAME when that is an executable file, so that a DOS-style
// search finds the host's programs.
#include "runtime/dos_host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

// Breaks while a waited-for child runs: the child gets the interrupt with
// the default action (it ends) unless breaks are ignored, and this process
// ignores it until the child has ended.
struct interrupt_during_child {
    struct sigaction saved;

    interrupt_during_child() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &saved);
    }
    ~interrupt_during_child() { ::sigaction(SIGINT, &saved, nullptr); }
};

bool interrupt_ignored() {
    struct sigaction current;
    return ::sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// A child starts with no signal blocked and with the interrupt's default
// action, unless breaks are ignored (`keep_ignored`).
struct child_attributes {
    posix_spawnattr_t attributes;

    explicit child_attributes(bool keep_ignored) {
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        short flags = POSIX_SPAWN_SETSIGMASK;
        if (!keep_ignored) {
            sigaddset(&signals, SIGINT);
            posix_spawnattr_setsigdefault(&attributes, &signals);
            flags |= POSIX_SPAWN_SETSIGDEF;
        }
        posix_spawnattr_setflags(&attributes, flags);
    }
    ~child_attributes() { posix_spawnattr_destroy(&attributes); }
    child_attributes(const child_attributes &) = delete;
    child_attributes &operator=(const child_attributes &) = delete;
};

// Starts the program of a request: the child's identifier, or -DOS error
// code.  `actions` (may be null) sets up the child's handles.  The child is
// tracked, so that a signal ending this process ends it too.
long start(const program_request &request, const posix_spawn_file_actions_t *actions, bool keep_ignored) {
    std::string path;
    if (request.path == nullptr || !host_path(request.path, path))
        return -3;
    if (path.empty())
        return -2;
    path = program_file(path);
    std::vector<char *> arguments = child_arguments(request);
    std::vector<char *> environment = child_environment(request);
    child_attributes attributes(keep_ignored);
    ending_signals_blocked held;
    pid_t child = 0;
    int error = ::posix_spawn(&child, path.c_str(), actions, &attributes.attributes, arguments.data(),
                              environment.data());
    if (error != 0)
        return -dos_code(error);
    track_child(child);
    return child;
}

// The child is forgotten once waited for (or found not to be one), so a
// later process given its number is never signalled.
long wait_child(long child) {
    int status = 0, waited;
    do
        waited = ::waitpid(static_cast<pid_t>(child), &status, 0);
    while (waited < 0 && errno == EINTR);
    int error = errno;
    {
        ending_signals_blocked held;
        forget_child(static_cast<pid_t>(child));
    }
    if (waited < 0)
        return -dos_code(error);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return (128 + WTERMSIG(status)) & 0xFF;
    return 0xFF;
}

long load_and_execute(const program_request &request) {
    interrupt_during_child interrupt;
    long child = start(request, nullptr, interrupt.saved.sa_handler == SIG_IGN);
    if (child < 0)
        return child;
    long code = wait_child(child);
    if (code < 0)
        return code;
    last_child_code = static_cast<int>(code);
    return 0;
}

// The child's handle joins a new pipe; this process keeps the other end,
// which no later child inherits.
long start_piped(const program_request &request, int child_handle, int *own_end) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return failure();
    int child_end = child_handle == 0 ? ends[0] : ends[1];
    int kept_end = child_handle == 0 ? ends[1] : ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child_end, child_handle);
    long child = start(request, &actions, interrupt_ignored());
    posix_spawn_file_actions_destroy(&actions);
    ::close(child_end);
    if (child < 0) {
        ::close(kept_end);
        return child;
    }
    if (child_handle == 0)
        mark_command_input(kept_end);
    *own_end = kept_end;
    return child;
}

const char *default_shell() { return "/bin/sh"; }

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
    if (current.sa_handler == SIG_DFL || is_ending_disposition(current))
        return break_action::end_program;
    return break_action::call_routine;
}

// The routine returns to the interrupted call (SA_RESTART) and may leave by
// a non-local jump, so the interrupt is not held blocked while it runs.
void set_break(break_action action, void (*routine)()) {
    struct sigaction disposition{};
    sigemptyset(&disposition.sa_mask);
    switch (action) {
    case break_action::end_program: disposition = ending_disposition(); break;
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
    table.start_piped = host::start_piped;
    table.wait_child = host::wait_child;
    table.fail_writes_after_reader_ends = host::fail_writes_after_reader_ends;
    table.default_shell = host::default_shell;
    table.get_break = host::get_break;
    table.set_break = host::set_break;
}

} // namespace rt::dos
