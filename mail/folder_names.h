// The file that a word of the `folder` (`file`) command names: "%" or no
// word the login name's system mailbox, "%user" that user's, "#" the
// previous mailbox, "&" MBOX, anything else the word as a path.  Owned by
// the folder commands.
#pragma once

#include <string>

namespace mail {

struct folder_choice {
    std::string path;    // empty when the word names nothing ("#" without a previous mailbox)
    std::string user;    // the user of a "%" form, for "No mail for %s."; empty otherwise
};

// `login` is the login name, `previous` the previous mailbox name (null
// when there is none) and `mbox` the value of MBOX.
folder_choice choose_folder(const char *word, const char *login, const char *previous, const char *mbox);

} // namespace mail
