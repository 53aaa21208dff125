// The test binary as a child program: started with HELPER_RECORD set in its
// environment, it writes its argument vector and environment to the file
// that variable names, before the tests would run, and exits with the code
// in HELPER_EXIT (0 when unset).  With HELPER_LEAVE_PIPES it first opens a
// pipe and a write stream to a command and leaves them open as it exits.
// Tests start it by the path helper_path().
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/process.h"

extern char **environ;

namespace process_test {

// A record: the arguments, then the environment strings, each ended by a
// NUL; a lone "\1" line between the two lists.
struct helper_record {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

inline helper_record read_helper_record(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    helper_record record;
    std::vector<std::string> *list = &record.arguments;
    std::string item;
    while (std::getline(in, item, '\0')) {
        if (item == "\1")
            list = &record.environment;
        else
            list->push_back(item);
    }
    return record;
}

inline std::string helper_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

namespace detail {

inline std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string item;
    while (std::getline(in, item, '\0'))
        arguments.push_back(item);
    return arguments;
}

inline bool run_as_helper() {
    const char *record = std::getenv("HELPER_RECORD");
    if (record == nullptr)
        return false;
    std::ofstream out(record, std::ios::binary);
    for (const std::string &argument : own_arguments())
        out << argument << '\0';
    out << '\1' << '\0';
    for (char **e = environ; *e; ++e)
        out << *e << '\0';
    out.close();
    if (std::getenv("HELPER_LEAVE_PIPES")) {
        int handles[2];
        rt::pipe(handles);
        std::fputs("never read\n", rt::popen("cat", "w"));
        std::exit(0);
    }
    const char *code = std::getenv("HELPER_EXIT");
    std::_Exit(code ? std::atoi(code) : 0);
}

inline const bool helper_ran = run_as_helper();

} // namespace detail
} // namespace process_test
