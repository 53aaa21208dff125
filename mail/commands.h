// The command handlers, one per concept; synonyms share a handler (chdir
// uses cmd_cd, type cmd_print, ...).  Each is defined in the file of its
// concept, named in the comment above its group.
#pragma once

namespace mail {

// Variables, aliases and name lists (variable_commands.cpp, alias_commands.cpp).
int cmd_set(int flags);
int cmd_unset(int flags);
int cmd_echo(int flags);
int cmd_alias(int flags);        // also group
int cmd_alternates(int flags);
int cmd_ignore(int flags);       // also discard

// Conditionals and command files (conditionals.cpp, command_files.cpp).
int cmd_if(int flags);
int cmd_else(int flags);
int cmd_endif(int flags);
int cmd_source(int flags);

// Leaving (leaving_commands.cpp).
int cmd_quit(int flags);
int cmd_exit(int flags);         // also xit

// Display.
int cmd_from(int flags);
int cmd_headers(int flags);
int cmd_z(int flags);
int cmd_print(int flags);        // also type
int cmd_Print(int flags);        // also Type
int cmd_top(int flags);
int cmd_next(int flags);
int cmd_edit(int flags);
int cmd_visual(int flags);

// Message and file commands.
int cmd_equals(int flags);       // =
int cmd_help(int flags);         // ? and help
int cmd_version(int flags);
int cmd_list(int flags);
int cmd_shell(int flags);
int cmd_cd(int flags);           // also chdir
int cmd_folder(int flags);       // also file
int cmd_folders(int flags);
int cmd_delete(int flags);       // also dp, dt
int cmd_undelete(int flags);
int cmd_hold(int flags);         // also preserve
int cmd_mbox(int flags);
int cmd_touch(int flags);
int cmd_savepart(int flags);     // one part of a MIME message to a file (part_commands.cpp)
int cmd_size(int flags);
int cmd_save(int flags);         // also write, copy (variant bits)
int cmd_Save(int flags);         // also Copy
int cmd_pipe(int flags);         // also |

// Sending and replying.
int cmd_mail(int flags);
int cmd_reply(int flags);        // also respond, followup
int cmd_Reply(int flags);        // also Respond, Followup

} // namespace mail
