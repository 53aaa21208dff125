// Running a program found on PATH.  The candidates are the name itself, then
// the name in each PATH directory; a candidate with a three-letter extension
// runs as it is, any other runs as NAME.com, else NAME.exe.  The search goes
// on only while the program is not found.
#include <cstring>
#include <string>

#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/process.h"
#include "runtime/startup.h"

namespace rt {

namespace {

bool has_extension(const std::string &candidate) {
    return candidate.size() >= 4 && candidate[candidate.size() - 4] == '.';
}

int run_candidate(const std::string &candidate, char *const argv[]) {
    if (has_extension(candidate))
        return spawnve(candidate.c_str(), argv, nullptr);
    if (spawnve((candidate + ".com").c_str(), argv, nullptr) == 0)
        return 0;
    return spawnve((candidate + ".exe").c_str(), argv, nullptr);
}

bool not_found() { return error_number == E_FILE_NOT_FOUND || error_number == E_PATH_NOT_FOUND; }

// The directories to search: none for a name with a directory part.
std::string search_list(const char *name) {
    if (std::strpbrk(name, "/\\") != nullptr)
        return std::string();
    const char *path = rt::getenv("PATH");
    return path ? path : dos::image().default_path();
}

std::string in_directory(const std::string &directory, const char *name) {
    if (directory.empty())
        return name;
    char last = directory.back();
    return directory + (last == '/' || last == '\\' ? "" : "/") + name;
}

} // namespace

int spawnvp(const char *name, char *const argv[]) {
    int result = run_candidate(name, argv);
    std::string list = search_list(name);
    char separator = dos::image().path_list_separator();
    std::size_t at = 0;
    while (result != 0 && not_found() && at < list.size()) {
        std::size_t end = list.find(separator, at);
        if (end == std::string::npos)
            end = list.size();
        result = run_candidate(in_directory(list.substr(at, end - at), name), argv);
        at = end + 1;
    }
    return result;
}

} // namespace rt
