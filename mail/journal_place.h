// Where the rewrite journal of a mailbox lives: in a directory of the
// user's own under HOME, named for the mailbox's device and inode, so the
// next run of the same user finds it whatever directory the mailbox is in
// (a spool the user may not create files in, too) and whichever path led to
// the mailbox.  Internal to the core (journal_place.cpp, used by
// mailbox_rewrite.cpp).
#pragma once

#include <string>

namespace mail {

// HOME/.mail-rewrite/<device>-<inode> for the file at `mailbox`; empty when
// HOME is empty or the file cannot be examined.
std::string journal_path(const char *mailbox);

// Makes the journal's directory (owner-only) unless it is there; false,
// with rt::error_number set, when it is not a private directory of ours.
bool make_journal_directory(const std::string &journal);

// The directory part of the journal's path.
std::string journal_directory(const std::string &journal);

// Moves a file found at the journal's place that is no journal of ours for
// this mailbox out of the way, to the same name with ".ignored" appended,
// so it never stops a later rewrite; returns that name.
std::string set_journal_aside(const std::string &journal);

} // namespace mail
