// The path rules for mail files: a user's system mailbox and '+' folder names.
#include <cstring>
#include <string>

#include "mail/mailbox.h"
#include "mail/variables.h"
#include "runtime/host_places.h"
#include "runtime/paths.h"
#include "runtime/startup.h"
#include "runtime/rootdir.h"

namespace mail {

bool is_absolute_path(const char *path) { return rt::path_kind(path) != 0; }

std::string folder_directory() {
    const char *folder = string_value(VAR_FOLDER), *home = string_value(VAR_HOME);
    return is_absolute_path(folder) ? std::string(folder) : std::string(home ? home : "") + "/" + folder;
}

bool names_file(std::string_view name) { return name.find_first_of(":/\\") != std::string_view::npos; }

namespace {

// On the host's own places (ROOTDIR unset): $MAIL for the user's own
// mailbox, else the host's mail spool; none where the host has no spool.
bool host_system_mailbox(const char *user, std::string &result) {
    if (rt::root_directory_set())
        return false;
    const char *own = rt::getenv("LOGNAME"), *mail = rt::getenv("MAIL");
    if (own != nullptr && mail != nullptr && *mail != '\0' && std::strcmp(own, user) == 0) {
        result = mail;
        return true;
    }
    const char *spool = rt::host_place_path(rt::dos::host_place::mail_spool);
    if (spool == nullptr)
        return false;
    result = std::string(spool) + "/" + user;
    return true;
}

} // namespace

const char *system_mailbox(const char *user) {
    static std::string result;
    if (names_file(user)) {
        result = user;
    } else if (!host_system_mailbox(user, result)) {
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
    // Any length: cutting a long folder path back to the bare name would put
    // the file somewhere the user did not ask for.
    result = folder_directory() + "/" + (name + 1);
    return result.c_str();
}

} // namespace mail
