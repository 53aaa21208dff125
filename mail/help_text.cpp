/*
 * Holds the command summary as one printf format, which cmd_help prints with the program name as
 * its only argument.
 */
#include "mail/help_text.h"

namespace mail {

// The declaration in the header gives this const array external linkage; without it the name would
// be local to this file. Keep exactly one %s, and double any literal percent sign added to the
// text.
const char HELP_FORMAT[] =
    "\t\t%s commands\n"
    "type [msglist]\t\t\tprint messages\n"
    "next\t\t\t\tgoto and type next messae\n"
    "edit [message]\t\t\tedit message\n"
    "from [msglist]\t\t\tprint header summary of messages\n"
    "delete [msglist]\t\tdelete messages\n"
    "save [msglist] file\t\tsave messages by appending to \"file\"\n"
    "undelete [msglist]\t\tremove deletion mark from messages\n"
    "reply [msglist]\t\t\treply to messages\n"
    "preserve [msglist]\t\tprevent messages from going into MBOX\n"
    "mail [user ...]\t\t\tmail to specified users\n"
    "quit\t\t\t\tquit, updating MAILBOX and MBOX\n"
    "xit\t\t\t\tquit, no updates\n"
    "headers\t\t\t\tprint page of headers summary\n"
    "!command\t\t\tescape to shell with \"command\"\n"
    "cd [directory]\t\t\tchange current directory\n"
    "list\t\t\t\tcomplete set of command names\n"
    "\n"
    "The shortest non-ambiguous abbreviation is allowed for commands\n"
    "[msglist] or [message] are optional specifiers for message by subject,\n"
    "author, number, or type.  When unspecified, the current message is assumed.\n";

} // namespace mail
