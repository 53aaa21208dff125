// Reading mode: loading the mailbox, the banner and summary, and the command
// loop with its resume point.
#include <cstdio>
#include <string>

#include "mail/command_table.h"
#include "mail/conditionals.h"
#include "mail/header_summary.h"
#include "mail/interpreter.h"
#include "mail/interrupts.h"
#include "mail/mailbox.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/regular_files.h"
#include "mail/text_lines.h"
#include "mail/variables.h"

namespace mail {

namespace {

// Prompts and reads one command line; false at the end of input.
bool read_command_line(std::string &line) {
    const char *prompt = string_value(VAR_PROMPT);
    // Waiting from before the prompt is shown: an interrupt from the moment
    // the user can see it shows it again.
    set_waiting_prompt(prompt);
    if (prompt != nullptr && *prompt != '\0')
        std::fputs(prompt, stdout);
    std::fflush(stdout);
    for (;;) {
        set_waiting_prompt(prompt);
        bool got = read_text_line(stdin, line);
        set_waiting_prompt(nullptr);
        // An interrupt while waiting here has been dealt with in full (the
        // line typed so far is gone and the prompt is shown again): the line
        // read after it is an ordinary command and must not find it pending.
        // A line it cut short is dropped.
        bool interrupted = interrupt_pending();
        clear_interrupt();
        if (!(interrupted && got && line.back() != '\n'))
            return got;
    }
}

// The resume point: whatever an interrupt stopped, the loop starts afresh.
void resume_after_interrupt() {
    if (!interrupt_pending())
        return;
    clear_marks();
    clear_interrupt();
}

// The exit status: 1 when the program ends with a quit that could not
// write the mailbox back.
int command_loop() {
    enter_resume_point();
    std::string line;
    int status = 0;
    for (;;) {
        resume_after_interrupt();
        set_mode('r');
        if (!read_command_line(line)) {
            if (skipping_commands())
                std::fputs("EOF inside \"if\" statement\n", stdout);
            if (quit_mailbox() != RESULT_DONE)
                status = 1;
            break;
        }
        int result = run_command(line.c_str(), false);
        if (result == RESULT_QUIT) {
            if (quit_mailbox() == RESULT_DONE)
                break;
            continue;   // nothing was written: the user may try again
        }
        if (result == RESULT_LEAVE)
            break;
    }
    leave_resume_point();
    return status;
}

} // namespace

void mailbox_summary(const char *name) {
    unsigned count = message_count();
    std::printf("\"%s\": %u message%s", name, count, count == 1 ? "" : "s");
    if (new_count() != 0)
        std::printf(" %u new", new_count());
    if (unread_count() != 0)
        std::printf(" %u unread", unread_count());
    std::putchar('\n');
}

int read_mode(const char *file, const char *user) {
    if (refuse_other_than_file(file, "mail file"))
        return 1;
    unsigned count = read_mailbox(file);
    leave_if_interrupted();
    if (program.exists_test)
        leave_program(count > 0 ? 0 : 1);
    set_mailbox_loaded();
    if (count == 0) {
        std::printf("No mail for %s.\n", user);
        return 1;
    }
    if (!is_on(VAR_QUIET)) {
        std::printf("%s version %s %s", program.name, "3.1", "89.07.20");
        std::fputs("  Type ? for help.\n", stdout);
        mailbox_summary(file);
    }
    if (is_on(VAR_HEADER))
        header_page();
    leave_if_interrupted();
    if (program.headers_only)
        leave_program(0);
    int status = command_loop();
    close_mailbox_stream();
    return status;
}

} // namespace mail
