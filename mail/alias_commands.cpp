// alias (and group), alternates, ignore (and discard).
#include "mail/aliases.h"
#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"

namespace mail {

// The number of words left on the line chooses between showing and storing. Without words a list
// is printed; a single word makes cmd_alias print that name's definitions, because a definition
// needs at least one member.
int cmd_alias(int) {
    char **words = remaining_words();
    if (words[0] == nullptr) {
        print_aliases(nullptr);
        return RESULT_DONE;
    }
    if (words[1] == nullptr) {
        print_aliases(words[0]);
        return RESULT_DONE;
    }
    return define_alias(words);
}

namespace {

// An empty line still yields a vector with its null entry, so words[0] can be read.
int name_list_command(name_list list) {
    char **words = remaining_words();
    if (words[0] == nullptr) {
        print_names(list);
        return RESULT_DONE;
    }
    return add_names(list, words);
}

} // namespace

int cmd_alternates(int) { return name_list_command(name_list::alternates); }
int cmd_ignore(int) { return name_list_command(name_list::ignored); }

} // namespace mail
