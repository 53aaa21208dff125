// The journal's place under HOME.
#include "mail/journal_place.h"

#include <cstdio>

#include "mail/variables.h"
#include "runtime/file_locks.h"

namespace mail {

namespace {

constexpr const char *JOURNAL_DIRECTORY = ".mail-rewrite";

} // namespace

std::string journal_path(const char *mailbox) {
    const char *home = string_value(VAR_HOME);
    rt::file_identity identity;
    if (home == nullptr || *home == '\0' || rt::identity_of_path(mailbox, identity) != 0)
        return std::string();
    std::string path = home;
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + JOURNAL_DIRECTORY + "/" + std::to_string(identity.device) + "-" + std::to_string(identity.inode);
}

std::string journal_directory(const std::string &journal) { return journal.substr(0, journal.rfind('/')); }

bool make_journal_directory(const std::string &journal) {
    return rt::make_private_directory(journal_directory(journal).c_str()) == 0;
}

std::string set_journal_aside(const std::string &journal) {
    std::string aside = journal + ".ignored";
    std::rename(journal.c_str(), aside.c_str());
    return aside;
}

} // namespace mail
