// The path rules for mail files: a user's system mailbox and '+' folder names.
#include <cstring>
#include <string>

#include "mail/mailbox.h"
#include "mail/variables.h"
#include "runtime/rootdir.h"

namespace mail {

namespace {

constexpr std::size_t LONGEST_FOLDER_PATH = 64;

} // namespace

bool is_absolute_path(const char *path) {
    return path[0] == '/' || path[0] == '\\' || (path[0] != '\0' && path[1] == ':');
}

const char *system_mailbox(const char *user) {
    static std::string result;
    if (std::strpbrk(user, ":/\\") != nullptr) {
        result = user;
    } else {
        result = rt::map_root_path("/usr/mail");
        result += '/';
        result += user;
    }
    return result.c_str();
}

const char *expand_folder_name(const char *name) {
    static std::string result;
    if (name[0] != '+' || !string_is_set(VAR_FOLDER)) {
        result = name;
        return result.c_str();
    }
    const char *folder = string_value(VAR_FOLDER);
    std::string path;
    if (!is_absolute_path(folder)) {
        path = string_value(VAR_HOME) ? string_value(VAR_HOME) : "";
        path += '/';
    }
    path += folder;
    path += '/';
    path += name + 1;
    result = path.size() <= LONGEST_FOLDER_PATH ? path : std::string(name + 1);
    return result.c_str();
}

} // namespace mail
