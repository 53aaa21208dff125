// Rewriting mail files in place without losing mail, even when the program
// dies halfway.  Internal to the core (mailbox_rewrite.cpp, used by
// quit_mailbox and the mailbox reader).
//
// The new contents of every file are first written to a journal (under
// HOME, journal_place.h), committed to the disk; then each file gets the room it
// needs; only then are the contents copied back over the files and the files
// cut to length, and the journal removed.  A journal found later (the
// program died during the copy-back) is finished by the next program that
// loads the mailbox, keeping whatever was appended to the files since.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

namespace mail {

// One file to rewrite: its path, a handle open for reading and writing that
// holds its lock, and where its new contents are: `length` bytes of
// `contents` from `offset`, or, when `write` is set, what it writes to the
// stream it is given (the journal itself, so the contents are written once).
struct rewrite_entry {
    const char *path;
    int handle;
    std::FILE *contents;
    long offset;
    long length;
    std::function<bool(std::FILE *)> write = nullptr;
};

// Rewrites every entry (in order) through the journal of `mailbox`.
// Every byte of each file up to its present end must be accounted for in its
// new contents.  0; or 3 after a report: when the failure came before the
// copy-back, every file is as it was.  An unfinished journal already there
// is replaced only when `replace_journal` is set (by the one finishing it).
int rewrite_in_place(const char *mailbox, std::vector<rewrite_entry> &entries, bool replace_journal = false);

// Finishes a rewrite of `mailbox` that a program left unfinished, when its
// journal is there; says so when it does.
void finish_interrupted_rewrite(const char *mailbox);

} // namespace mail
