// quit (update the mailbox and leave) and exit/xit (leave it untouched).
#include "mail/command_table.h"
#include "mail/commands.h"

namespace mail {

int cmd_quit(int) { return RESULT_QUIT; }
int cmd_exit(int) { return RESULT_LEAVE; }

} // namespace mail
