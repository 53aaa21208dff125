// Mail files (mailboxes, folders, MBOX) and command files (the start-up
// files, `source`) must be regular files: a device or a pipe may never end,
// or wait for ever to be opened, and a directory holds no lines.  Owned by
// the core (regular_files.cpp).
#pragma once

namespace mail {

// The path exists and is something other than a regular file.
bool is_other_than_file(const char *path);

// Says "\"%s\" is a directory, not a <kind>" (or "a device or a pipe") and
// gives true for such a path; false, saying nothing, for a regular file or
// a path that does not exist (whose opening then fails as usual).
bool refuse_other_than_file(const char *path, const char *kind);

} // namespace mail
