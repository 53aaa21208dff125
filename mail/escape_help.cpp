#include "mail/escape_help.h"

namespace mail {

// It names '~' whatever the escape character is.
const char ESCAPE_HELP_TEXT[] =
    "~!command\tPass command to shell\n"
    "~.\t\tTerminate message input\n"
    "~:command\tExecute mail command (also ~_command )\n"
    "~?\t\tPrint this summary\n"
    "~A\t\tInsert \"Sign\" variable into message\n"
    "~a\t\tInsert \"sign\" variable into message\n"
    "~b name ...\tAdd names to Bcc list\n"
    "~c name ...\tAdd names to Cc list\n"
    "~d\t\tRead dead.letter into message\n"
    "~e\t\tInvoke editor on message\n"
    "~f [msglist]\tInsert messages as is into message\n"
    "~h\t\tPrompt for Subject, To, Cc, and Bcc\n"
    "~i variable\tInsert the named variable into message\n"
    "~m [msglist]\tLike ~f, but indent messages by a tab\n"
    "~p\t\tPrint message entered so far\n"
    "~q\t\tQuit input mode & write \"dead.letter\"\n"
    "~r file\t\tRead specified file (also ~<file or ~<!command )\n"
    "~s string\tSet subject to \"string\"\n"
    "~t name ...\tAdd names to To list\n"
    "~v\t\tUse visual editor on message\n"
    "~w file\t\tWrite partial message into file\n"
    "~x\t\tQuit input mode.\n"
    "~|command\tPipe message through shell \"command\"\n";

} // namespace mail
