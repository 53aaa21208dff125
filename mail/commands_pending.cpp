// Stubs of the commands whose owners have not written them yet, all in one
// place: each answers "not yet".  An owner who writes a command deletes its
// stub here and defines the handler in the file of its concept.
#include <cstdio>

#include "mail/commands.h"
#include "mail/sending.h"
#include "mail/command_table.h"
#include "runtime/errors.h"

namespace mail {

namespace {

int not_yet() {
    std::printf("%s: not yet\n", rt::program_name);
    return RESULT_ERROR;
}

} // namespace

// Sending and replying (mail-send).
int cmd_mail(int) { return not_yet(); }
int cmd_reply(int) { return not_yet(); }
int cmd_Reply(int) { return not_yet(); }
int send_to(char *const *, const char *) {
    std::fprintf(stderr, "%s: sending: not yet\n", rt::program_name);
    return 1;
}

} // namespace mail
