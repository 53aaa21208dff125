// Replies to messages whose headers were written to attack the reader: an
// address taken from a header never runs a command, never names a file and
// never reaches the delivery command or UUCP as more than one word or as an
// option.
// Each case asserts that nothing was run or written, that the other
// recipients were served, and that the text was kept in DEAD.
#include "mail/tests/send_case.h"

namespace {

using send_test::mail_case;

// Gives the stderr line for one refused address, copied letter for letter. The cases join these
// lines in the order sender or Reply-To, then To, then Cc.
std::string refused(const std::string &address) {
    return "reply: \"" + address +
           "\" comes from a message header and would name a command, a file or an option; not delivered\n";
}

// The cases type the same script: reply, the text ok, ~. to end it and x to leave. Where the
// message has no Subject, asksub is unset so that ok is read as text and not as the answer to a
// subject question.
TEST(MailHostileHeaders, NothingRunOrWritten) {
    // The sender on a From line ends at the first space, so the command is written with ${IFS},
    // which a shell expands to white space: the word would run as touch pwned1.
    const std::string pipe_sender = "From |touch${IFS}pwned1 Mon Jan  1 10:00:00 2024\n";
    // The words name files by relative path, parent directory, drive letter and backslash; -oQ!x
    // starts like an option but has the ! of a remote address. The plain ann shows that refusals
    // do not stop the other deliveries.
    const std::string files = "To: ./pwned2 ../pwned3 c:pwned4 sub\\pwned5 -oQ!x ann\nCc: {DIR}/pwned9\n";
    const std::string shell_sender = "From x;touch${IFS}pwned6 Mon Jan  1 10:00:00 2024\n";
    // The first two words matter only to a shell and are expected to pass unchanged. The two with
    // a hyphen are refused, since quoting cannot keep a program from reading them as options.
    const std::string shell_to = "To: $IFS;touch${IFS}pwned7 `touch${IFS}pwned8` -oQ/tmp -Ccf\n";
    // A refusal changes who is served, not what is written: ann's copy still lists the refused
    // words, with the sender replied to first in To.
    const std::string sent_to_ann =
        "From me {DATE}\nTo: |touch${IFS}pwned1 ./pwned2 ../pwned3 c:pwned4 sub\\pwned5 -oQ!x ann\n"
        "Subject: Re: hi\nCc: {DIR}/pwned9\n\nok\n\n";
    // The directory sub exists so that sub\pwned5, if read as a path, would have somewhere to
    // land. In deliver.args three addresses give three lines, so a word split by a shell would
    // show. The last case marks the limit of the rule: team comes from a header, but its expansion
    // to |cat>piped comes from mail.rc, so the command runs and no dead.letter is left.
    const harness::ProgramCase cases[] = {
        mail_case("a sender with a vertical bar and recipients that name files: only ann is served", {"-N"},
                  "reply\nok\n~.\nx\n")
            .file("root/usr/mail/me", pipe_sender + files + "Subject: hi\n\nx\n\n")
            .file("mail.rc", "set quiet prompt\n")
            .directory("sub")
            .any_out()
            .err(refused("|touch${IFS}pwned1") + refused("./pwned2") + refused("../pwned3") + refused("c:pwned4") +
                 refused("sub\\pwned5") + refused("-oQ!x") + refused("{DIR}/pwned9"))
            .expect("root/usr/mail/ann", sent_to_ann)
            .expect("dead.letter", "ok\n")
            .absent("pwned1")
            .absent("pwned2")
            .absent("../pwned3")
            .absent("c:pwned4")
            .absent("sub/pwned5")
            .absent("sub\\pwned5")
            .absent("pwned9"),
        mail_case("shell characters reach sendmail as one word; an option word is refused", {"-N"},
                  "reply\nok\n~.\nx\n")
            .env("sendmail={DIR}/deliver")
            .file("root/usr/mail/me", shell_sender + shell_to + "\nx\n\n")
            .file("mail.rc", "set quiet prompt\nunset asksub\n")
            .recording_script("deliver")
            .any_out()
            .err(refused("-oQ/tmp") + refused("-Ccf"))
            .expect("deliver.args", "x;touch${IFS}pwned6\n$IFS;touch${IFS}pwned7\n`touch${IFS}pwned8`\n")
            .expect("dead.letter", "ok\n")
            .absent("pwned6")
            .absent("pwned7")
            .absent("pwned8")
            .absent("cf"),
        mail_case("the bare addresses of an Internet list are held to the same rules", {"-N"}, "reply\nok\n~.\nx\n")
            .file("root/usr/mail/me", "From ann Mon Jan  1 10:00:00 2024\nReply-To: Eve <|touch${IFS}pwned11>\n"
                                      "To: \"x\" <./pwned12>, (hi) <-oQ/tmp>,\n  Ann <ann>\n\nx\n\n")
            .file("mail.rc", "set quiet prompt\nunset asksub\n")
            .any_out()
            .err(refused("|touch${IFS}pwned11") + refused("./pwned12") + refused("-oQ/tmp"))
            .expect("root/usr/mail/ann", "From me {DATE}\nTo: |touch${IFS}pwned11, ./pwned12, -oQ/tmp, ann\n\nok\n\n")
            .expect("dead.letter", "ok\n")
            .absent("pwned11")
            .absent("pwned12"),
        mail_case("a remote address with shell characters never reaches the UUCP command line", {"-N"},
                  "reply\nok\n~.\nx\n")
            .file("root/usr/mail/me", "From far!x;touch${IFS}pwned10 Mon Jan  1 10:00:00 2024\n\nx\n\n")
            .file("mail.rc", "set quiet prompt\nunset asksub\n")
            .directory("root/usr/spool/uucp")
            .any_out()
            .err(refused("far!x;touch${IFS}pwned10"))
            .expect("dead.letter", "ok\n")
            .absent("pwned10"),
        mail_case("a name of the lock or journal beside a mailbox is refused", {"-N"}, "reply\nok\n~.\nx\n")
            .file("root/usr/mail/me", "From ann.lock Mon Jan  1 10:00:00 2024\nCc: ann.rewrite ann\n\nx\n\n")
            .file("mail.rc", "set quiet prompt\nunset asksub\n")
            .any_out()
            .err(refused("ann.lock") + refused("ann.rewrite"))
            .expect("root/usr/mail/ann", "From me {DATE}\nTo: ann.lock\nCc: ann.rewrite ann\n\nok\n\n")
            .expect("dead.letter", "ok\n")
            .absent("root/usr/mail/ann.lock")
            .absent("root/usr/mail/ann.rewrite"),
        mail_case("the user's own alias may still name a command", {"-N"}, "reply\nok\n~.\nx\n")
            .file("root/usr/mail/me", "From team Mon Jan  1 10:00:00 2024\n\nx\n\n")
            .file("mail.rc", "set quiet prompt\nunset asksub\nalias team |cat>piped\n")
            .any_out()
            .expect("piped", "From me {DATE}\nTo: team\n\nok\n\n")
            .absent("dead.letter"),
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
