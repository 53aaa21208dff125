/*
 * Picks the mailbox path for one folder word by its first character; both strings are returned as
 * copies, so the result outlives the arguments.
 */
#include "mail/folder_names.h"

#include "mail/mailbox.h"

namespace mail {

folder_choice choose_folder(const char *word, const char *login, const char *previous, const char *mbox) {
    if (word == nullptr || word[0] == '\0')
        word = "%";
    if (word[0] == '%') {
        std::string user = word[1] != '\0' ? word + 1 : (login ? login : "");
        return {system_mailbox(user.c_str()), user};
    }
    // Special only when alone: "#old" is an ordinary path.
    if (word[0] == '#' && word[1] == '\0')
        return {previous ? previous : "", ""};
    if (word[0] == '&' && word[1] == '\0')
        return {mbox ? mbox : "", ""};
    return {word, ""};
}

} // namespace mail
