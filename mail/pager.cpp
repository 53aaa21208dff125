// The pager choice.  A pager that does not exist (the default "pg" is missing
// on many systems) must not swallow the display, so its program is looked up
// before the stream is opened; when it cannot be found, or the stream cannot
// be opened, the display goes to standard output.
#include "mail/pager.h"

#include <cstring>
#include <string>

#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/startup.h"

namespace mail {

namespace {

std::string first_word(const char *command) {
    const char *start = command + std::strspn(command, " \t");
    return std::string(start, std::strcspn(start, " \t\n"));
}

bool is_regular_file(const std::string &path) {
    rt::file_status status;
    return rt::stat(path.c_str(), &status) == 0 && (status.st_mode & rt::MODE_TYPE_MASK) == rt::MODE_REGULAR;
}

// The directories of PATH; its separator is ';' when the list holds one (a
// DOS-style list), else ':'.
bool found_on_path(const std::string &name) {
    const char *path = rt::getenv("PATH");
    std::string list = path ? path : "/bin:/usr/bin";
    char separator = list.find(';') != std::string::npos ? ';' : ':';
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(separator, at);
        if (end == std::string::npos)
            end = list.size();
        std::string directory = end > at ? list.substr(at, end - at) + "/" : std::string();
        if (is_regular_file(directory + name))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

bool program_exists(const char *command) {
    std::string name = first_word(command);
    if (name.empty())
        return false;
    if (name.find_first_of("/\\") != std::string::npos)
        return is_regular_file(name);
    return found_on_path(name);
}

display_output open_display(long long estimate, long crt, const char *pager) {
    if (crt != 0 && estimate > crt && pager != nullptr && program_exists(pager)) {
        std::fflush(stdout);
        if (std::FILE *stream = rt::popen(pager, "w"))
            return {stream, true};
    }
    return {stdout, false};
}

void close_display(display_output &output) {
    if (output.through_pager)
        rt::pclose(output.stream);
    else
        std::fflush(stdout);
    output = {stdout, false};
}

} // namespace mail
