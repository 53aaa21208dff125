/*
 * Runs a program as a child process under controlled conditions and compares what it leaves behind
 * with what a case expects. expect_case calls run_case, which makes a scratch directory, fills it,
 * forks, and lets exec_child turn the child into the program while pump exchanges data with it
 * over three pipes. The exit status is collected after pump returns, and only then are the texts,
 * status and files compared and the directory removed. Texts of a case pass through substitute
 * with that run's directory, so cases can be written before the directory exists.
 */
#include "tests/harness/program_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef SUITE_BIN_DIR
// These three fallbacks apply when the build defines no paths; being relative, they depend on the
// directory the tests are started from.
#define SUITE_BIN_DIR "build/bin"
#endif
#ifndef SUITE_SOURCE_DIR
#define SUITE_SOURCE_DIR "."
#endif
#ifndef SUITE_TEST_PROGRAM_DIR
#define SUITE_TEST_PROGRAM_DIR "build/test-bin/programs"
#endif

namespace harness {

namespace {

constexpr int kTimeoutSeconds = 60;

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again: "a" to "aa" turns "aba" into "aabaa" and ends. `from` must not be empty, since
// an empty string is found at every position.
std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string make_scratch_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-case-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return buffer.data();
}

// Entries are made in the order listed and each gets its mode at once, so a directory without
// write permission has to come after the files inside it.
void create_files(const std::vector<FileSpec> &files, const std::string &directory) {
    for (const FileSpec &f : files) {
        std::filesystem::path path = std::filesystem::path(directory) / substitute(f.path, directory);
        std::filesystem::create_directories(f.is_directory ? path : path.parent_path());
        if (!f.is_directory) {
            // The stream is closed at the end of this block, before the chmod, so a file with mode
            // 0444 can still be filled.
            std::ofstream out(path, std::ios::binary);
            out << substitute(f.content, directory);
        }
        ::chmod(path.c_str(), f.mode);
    }
}

// Child side of a run: stdio on the three pipes, the scratch directory as
// current directory, and exactly the case's environment.
[[noreturn]] void exec_child(const ProgramCase &c, const std::string &directory, int in_fd, int out_fd, int err_fd) {
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Drops the child's copies of the pipe ends. If it kept the writing end of its own standard
    // input, it would never see end of file there.
    for (int fd = 3; fd < 256; fd++) ::close(fd);
    std::signal(SIGPIPE, SIG_DFL);   // the harness ignores it; the program starts as from a shell
    if (c.file_size_limit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);   // the write fails instead of ending the program
        // The hard limit is lowered along with the soft one, so an unprivileged program cannot
        // raise it again.
        struct rlimit limit{rlim_t(c.file_size_limit), rlim_t(c.file_size_limit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // Must precede the open below, which resolves a relative stdout_file against the scratch
    // directory. Setup failures leave with 126 and a failed execve with 127, through _exit so that
    // the forked copy of the test process runs no exit handlers and flushes no inherited buffers.
    if (::chdir(directory.c_str()) != 0) _exit(126);
    if (!c.stdout_file.empty()) {
        int file = ::open(c.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, 1) < 0) _exit(126);
        ::close(file);
    }
    std::string path = program_path(c.program);
    std::vector<std::string> args;
    args.push_back(c.argv0.empty() ? path : substitute(c.argv0, directory));
    for (const std::string &a : c.args) args.push_back(substitute(a, directory));
    std::vector<std::string> env = base_environment(directory);
    for (const std::string &e : c.env) env.push_back(substitute(e, directory));
    std::vector<char *> argv, envp;
    // The pointers refer into the strings of args and env, so both vectors must be complete by
    // now; growing them later could move the strings.
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
}

// Feeds standard input and collects both outputs without deadlocking.
void pump(int in_fd, const std::string &input, int out_fd, int err_fd, RunResult &result, pid_t pid) {
    size_t written = 0;
    if (input.empty()) { ::close(in_fd); in_fd = -1; }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    // Ends when both outputs have reached end of file, whether or not all the input was taken.
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        // The 200 ms limit brings control back to the deadline check even when the program is
        // silent.
        int ready = ::poll(fds, n, 200);
        if (std::chrono::steady_clock::now() > deadline) {
            // Output gathered so far is kept. run_case still reaps the killed child and reports
            // 128 + 9 = 137.
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (ready <= 0) continue;
        for (int i = 0; i < n; i++) {
            // revents can hold POLLHUP or POLLERR although only POLLIN or POLLOUT was asked for;
            // the read or write below then meets the end of file or the error and closes the
            // descriptor.
            if (!fds[i].revents) continue;
            int fd = fds[i].fd;
            if (fd == in_fd) {
                // At most PIPE_BUF bytes: poll promises that much room, so
                // the write never blocks while the child waits for us to
                // read its output.
                size_t piece = std::min<size_t>(input.size() - written, PIPE_BUF);
                ssize_t w = ::write(in_fd, input.data() + written, piece);
                if (w > 0) written += size_t(w);
                // A program may end without reading all its input; the write then fails with EPIPE
                // and the rest is dropped. Closing after the last byte is what gives the program
                // its end of file.
                if (w < 0 || written == input.size()) { ::close(in_fd); in_fd = -1; }
                continue;
            }
            char buffer[65536];
            ssize_t r = ::read(fd, buffer, sizeof buffer);
            if (r <= 0) {
                ::close(fd);
                (fd == out_fd ? out_fd : err_fd) = -1;
                continue;
            }
            (fd == out_fd ? result.stdout_text : result.stderr_text).append(buffer, size_t(r));
        }
    }
    for (int fd : {in_fd, out_fd, err_fd})
        if (fd >= 0) ::close(fd);
}

} // namespace

// The environment variable is read at run time and wins over the macro of the same name, which is
// fixed at compile time.
std::string bin_dir() {
    const char *override_dir = std::getenv("SUITE_BIN_DIR");
    return override_dir ? override_dir : SUITE_BIN_DIR;
}

std::string program_path(const std::string &program) {
    std::string test_build = std::string(SUITE_TEST_PROGRAM_DIR) + "/" + program;
    if (std::getenv("SUITE_BIN_DIR") == nullptr && ::access(test_build.c_str(), X_OK) == 0)
        return test_build;
    return bin_dir() + "/" + program;
}

std::string source_dir() { return SUITE_SOURCE_DIR; }

std::vector<std::string> base_environment(const std::string &directory) {
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + directory,
                                    "TMPDIR=" + directory, "LANG=C"};
    // Sanitizer settings pass through so the sanitizer build can tune them.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

std::string substitute(const std::string &text, const std::string &directory) {
    return replace_all(replace_all(text, "{DIR}", directory), "{BIN}", bin_dir());
}

// A file that cannot be opened reads as an empty string, which is why expect_case checks existence
// separately.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

RunResult run_case(const ProgramCase &c) {
    RunResult result;
    result.directory = make_scratch_directory();
    create_files(c.files, result.directory);
    int in[2], out[2], err[2];
    if (::pipe(in) || ::pipe(out) || ::pipe(err)) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    // Set before the fork and left in force for the test process: without it, writing to a program
    // that has already ended would kill the tests.
    std::signal(SIGPIPE, SIG_IGN);
    pid_t pid = ::fork();
    // The child never returns from here. The parent then closes its copies of the child's ends;
    // while it held a writing end, pump would never see end of file on that output.
    if (pid == 0) exec_child(c, result.directory, in[0], out[1], err[1]);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    pump(in[1], substitute(c.stdin_text, result.directory), out[0], err[0], result, pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An ordinary exit gives its own code; death by a signal gives 128 plus its number, so SIGSEGV
    // (11) becomes 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void remove_directory(const std::string &directory) {
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
}

// The checks are EXPECT ones, which do not leave the function, so one run reports all its
// mismatches and still reaches the removal of the directory.
void expect_case(const ProgramCase &c) {
    SCOPED_TRACE("case \"" + c.name + "\": " + c.program);
    RunResult r = run_case(c);
    EXPECT_FALSE(r.timed_out) << "did not finish within " << kTimeoutSeconds << " s";
    if (c.expected_stdout) {
        EXPECT_EQ(substitute(*c.expected_stdout, r.directory), r.stdout_text) << "standard output";
    }
    if (c.expected_stderr) {
        EXPECT_EQ(substitute(*c.expected_stderr, r.directory), r.stderr_text) << "standard error";
    }
    EXPECT_EQ(c.expected_status, r.status) << "exit status; stderr was: " << r.stderr_text;
    for (const FileSpec &f : c.expected_files) {
        std::string path = r.directory + "/" + substitute(f.path, r.directory);
        EXPECT_TRUE(std::filesystem::exists(path)) << "missing file " << f.path;
        EXPECT_EQ(substitute(f.content, r.directory), read_file(path)) << "contents of " << f.path;
    }
    for (const std::string &name : c.absent_files)
        EXPECT_FALSE(std::filesystem::exists(r.directory + "/" + substitute(name, r.directory)))
            << "file should not exist: " << name;
    remove_directory(r.directory);
}

void expect_cases(std::span<const ProgramCase> cases) {
    for (const ProgramCase &c : cases) expect_case(c);
}

} // namespace harness
