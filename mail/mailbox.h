// Mailbox files: loading a mailbox into the message table, writing it and
// the MBOX file back at quit, and the path rules for mail files.  Owned by
// the core (mailbox_reader.cpp, mailbox_quit.cpp, mail_paths.cpp).
//
// A mailbox is a sequence of messages, each beginning with a line whose
// first five characters are "From "; "Status: O" marks a message seen but
// not read, "Status: RO" a read one.  Lines end in "\n" or "\r\n".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "mail/message_table.h"

namespace mail {

// Loads a mailbox: the number of messages, 0 when it cannot be opened or
// holds none (the caller reports).  Loading the path already loaded changes
// nothing; another loaded mailbox is quit first.
unsigned read_mailbox(const char *path);

// Writes back the loaded mailbox and MBOX (when the update flag is set) and
// empties the message table.  0, or 3 after a report (nothing was lost).
int quit_mailbox();

// The sender and date of a "From " line, and the subject of a "Subject: "
// line, into a record as loading takes them (also used for an edited
// message).
void take_from_line(message_record &m, std::string_view line);
void take_subject(message_record &m, std::string_view line);

// Writes one message with its "Status: " line brought up to date; false
// when writing failed.
bool copy_with_status(const message_record &m, std::FILE *stream);

// True when the name holds ':', '/' or '\\': it names a file, not a user.
bool names_file(std::string_view name);

// "/usr/mail/<user>" under ROOTDIR, or the name itself when it names a
// file.  With ROOTDIR unset, the host's: $MAIL for the user's own mailbox,
// else <the host's mail spool>/<user> where the host has one.  The result
// lives until the next call.
const char *system_mailbox(const char *user);

// "+name" placed in the folder directory when `folder` is set.  The result
// lives until the next call.
const char *expand_folder_name(const char *name);

// Begins with '/' or '\\', or has ':' as its second character.
bool is_absolute_path(const char *path);

// The folder directory: `folder` itself when absolute, else under HOME.
// Only for `folder` set.
std::string folder_directory();

} // namespace mail
