// Replies to messages whose headers were written to attack the reader: an
// address taken from a header never runs a command, never names a file and
// never reaches the delivery command as more than one word or as an option.
// Each case asserts that nothing was run or written, that the other
// recipients were served, and that the text was kept in DEAD.
#include "mail/tests/send_case.h"

namespace {

using harness::ProgramCase;
using send_test::sending_environment;
using send_test::sending_files;

std::string refused(const std::string &address) {
    return "reply: \"" + address +
           "\" comes from a message header and would name a command, a file or an option; not delivered\n";
}

TEST(MailHostileHeaders, NothingRunOrWritten) {
    const std::string pipe_sender = "From |touch${IFS}pwned1 Mon Jan  1 10:00:00 2024\n";
    const std::string files = "To: ./pwned2 ../pwned3 c:pwned4 sub\\pwned5 ann\n";
    const std::string shell_sender = "From x;touch${IFS}pwned6 Mon Jan  1 10:00:00 2024\n";
    const std::string shell_to = "To: $(touch${IFS}pwned7) `touch${IFS}pwned8` -oQ/tmp -Ccf\n";
    const std::string sent_to_ann =
        "From me {DATE}\nTo: |touch${IFS}pwned1 ./pwned2 ../pwned3 c:pwned4 sub\\pwned5 ann\n"
        "Subject: Re: hi\n\nok\n\n";
    const ProgramCase cases[] = {
        {.name = "a sender with a vertical bar and recipients that name files: only ann is served",
         .program = "mail", .args = {"-N"}, .stdin_text = "reply\nok\n~.\nx\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/mail/me", .content = pipe_sender + files + "Subject: hi\n\nx\n\n"},
                                 {.path = "mail.rc", .content = "set quiet prompt\n"},
                                 {.path = "sub", .mode = 0755, .is_directory = true}}),
         .expected_stdout = std::nullopt,
         .expected_stderr = refused("|touch${IFS}pwned1") + refused("./pwned2") + refused("../pwned3") +
                            refused("c:pwned4") + refused("sub\\pwned5"),
         .expected_files = {{.path = "root/usr/mail/ann", .content = sent_to_ann},
                            {.path = "dead.letter", .content = "ok\n"}},
         .absent_files = {"pwned1", "pwned2", "../pwned3", "c:pwned4", "sub/pwned5", "sub\\pwned5"}},
        {.name = "shell characters reach sendmail as one word; an option word is refused",
         .program = "mail", .args = {"-N"}, .stdin_text = "reply\nok\n~.\nx\n",
         .env = sending_environment({"sendmail={DIR}/deliver"}),
         .files = sending_files({{.path = "root/usr/mail/me", .content = shell_sender + shell_to + "\nx\n\n"},
                                 {.path = "mail.rc", .content = "set quiet prompt\nunset asksub\n"},
                                 send_test::recording_script("deliver")}),
         .expected_stdout = std::nullopt,
         .expected_stderr = refused("-oQ/tmp") + refused("-Ccf"),
         .expected_files = {{.path = "deliver.args",
                             .content = "x;touch${IFS}pwned6\n$(touch${IFS}pwned7)\n"
                                        "`touch${IFS}pwned8`\n"},
                            {.path = "dead.letter", .content = "ok\n"}},
         .absent_files = {"pwned6", "pwned7", "pwned8", "cf"}},
        {.name = "the user's own alias may still name a command",
         .program = "mail", .args = {"-N"}, .stdin_text = "reply\nok\n~.\nx\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/mail/me",
                                  .content = "From team Mon Jan  1 10:00:00 2024\n\nx\n\n"},
                                 {.path = "mail.rc", .content = "set quiet prompt\nunset asksub\nalias team |cat>piped\n"}}),
         .expected_stdout = std::nullopt,
         .expected_files = {{.path = "piped", .content = "From me {DATE}\nTo: team\n\nok\n\n"}},
         .absent_files = {"dead.letter"}},
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
