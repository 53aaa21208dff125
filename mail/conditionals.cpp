// if r | if s, else, endif.  There is no nesting: an inner `if` replaces the
// state, and the first `endif` closes it.
#include "mail/conditionals.h"

#include <cstdio>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/program_state.h"

namespace mail {

namespace {

// Both flags are set together by a valid `if`; skipping is true only while open_if is.
bool open_if = false;
bool skipping = false;

int no_matching_if(const char *name) {
    std::printf("%s: no matching \"if\" statement\n", name);
    return RESULT_ERROR;
}

} // namespace

bool skipping_commands() { return skipping; }
bool inside_if() { return open_if; }
void close_if() {
    open_if = false;
    skipping = false;
}

int cmd_if(int) {
    const char *word = next_word();
    if (word == nullptr) {
        std::fputs("if: missing argument\n", stdout);
        return RESULT_ERROR;
    }
    if (rest_has_word()) {
        std::printf("Extra arguments after \"%s\" command\n", "if");
        return RESULT_ERROR;
    }
    // The word must be exactly one letter: "r" passes, "rs" does not. Every check comes before the
    // flags are touched, so a rejected `if` leaves an earlier one in force.
    if ((word[0] != 'r' && word[0] != 's') || word[1] != '\0') {
        std::fputs("if: \"s\" or \"r\" are permissible arguments\n", stdout);
        return RESULT_ERROR;
    }
    open_if = true;
    // With program.mode 'r', `if s` sets skipping to true, and a following `else` turns it to
    // false.
    skipping = word[0] != program.mode;
    return RESULT_DONE;
}

int cmd_else(int) {
    if (!open_if)
        return no_matching_if("else");
    // Each `else` flips the state, so a second one returns to the first branch's choice.
    skipping = !skipping;
    return RESULT_DONE;
}

int cmd_endif(int) {
    if (!open_if)
        return no_matching_if("endif");
    open_if = false;
    skipping = false;
    return RESULT_DONE;
}

} // namespace mail
