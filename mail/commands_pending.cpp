// Stubs of the commands whose owners have not written them yet, all in one
// place: each answers "not yet".  An owner who writes a command deletes its
// stub here and defines the handler in the file of its concept.
#include <cstdio>

#include "mail/commands.h"
#include "mail/command_table.h"
#include "runtime/errors.h"

namespace mail {

namespace {

int not_yet() {
    std::printf("%s: not yet\n", rt::program_name);
    return RESULT_ERROR;
}

} // namespace

// Display (mail-display).
int cmd_from(int) { return not_yet(); }
int cmd_headers(int) { return not_yet(); }
int cmd_z(int) { return not_yet(); }
int cmd_print(int) { return not_yet(); }
int cmd_Print(int) { return not_yet(); }
int cmd_top(int) { return not_yet(); }
int cmd_next(int) { return not_yet(); }
int cmd_edit(int) { return not_yet(); }
int cmd_visual(int) { return not_yet(); }

// Message and file commands (mail-display).
int cmd_equals(int) { return not_yet(); }
int cmd_help(int) { return not_yet(); }
int cmd_version(int) { return not_yet(); }
int cmd_list(int) { return not_yet(); }
int cmd_shell(int) { return not_yet(); }
int cmd_cd(int) { return not_yet(); }
int cmd_folder(int) { return not_yet(); }
int cmd_folders(int) { return not_yet(); }
int cmd_delete(int) { return not_yet(); }
int cmd_undelete(int) { return not_yet(); }
int cmd_hold(int) { return not_yet(); }
int cmd_mbox(int) { return not_yet(); }
int cmd_touch(int) { return not_yet(); }
int cmd_size(int) { return not_yet(); }
int cmd_save(int) { return not_yet(); }
int cmd_Save(int) { return not_yet(); }
int cmd_pipe(int) { return not_yet(); }

} // namespace mail
