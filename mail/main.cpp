// mail [options] [user ...]: reads a mailbox, or sends a message to the users.
#include "mail/startup.h"
#include "runtime/startup.h"

int program_main(int argc, char **argv) { return mail::run_mail(argc, argv); }
