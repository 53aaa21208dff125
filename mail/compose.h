// The composer: reads the text of a message from standard input into the
// composition file (a scratch file made afresh, exclusively and owner-only,
// for every message), with the Subject: and Cc: prompts, the end of input
// (end of file, `dot`, ~.), the escape lines and the interrupt rule.  The
// recipient lists and subject it edits are in address_list.h.  Owned by the
// sending side.
//
// The composition file holds the body only; the header is written at
// delivery.  It stays open after compose until the sending side closes it.
#pragma once

#include <cstdio>
#include <string>

namespace mail {

// 0 when the message is complete, 1 when it was abandoned (the file is
// still open after an interrupt or a ~q that saved it, closed otherwise).
int compose(const char *subject);

// The composition file while it is open, else null.
std::FILE *composition_file();
const char *composition_file_name();

// The whole composed text.
std::string composed_text();

// Closes and removes the composition file.
void close_composition_file();

// Closes the stream (the file stays) so that an editor can work on it; then
// reopens it for update at its end, false after "re-reading temporary
// file" was reported (the file is then closed and removed).
void release_composition_stream();
bool reopen_composition_file();

} // namespace mail
