// The reply family and the mail command in reading mode: who a reply goes
// to, its subject, the record copy.  Recipients are read back from a
// recording script set as `sendmail`.
#include "mail/tests/send_case.h"

namespace {

using harness::FileSpec;
using harness::ProgramCase;
using send_test::sending_environment;
using send_test::sending_files;

const char *const QUIET = "set quiet\nset prompt\n";

std::string message(const std::string &sender, const std::string &header, const std::string &body = "text\n") {
    return "From " + sender + " Mon Jan  1 10:00:00 2024\n" + header + "\n" + body + "\n";
}

// Reading mode on the mailbox, with the commands as input; the recipients
// each sendmail call got, one per line.
ProgramCase replying(std::string name, std::string mailbox, std::string commands, std::string recipients,
                     std::string output, std::string rc = "") {
    return {.name = std::move(name), .program = "mail", .args = {"-N"}, .stdin_text = std::move(commands),
            .env = sending_environment({"sendmail={DIR}/deliver"}),
            .files = sending_files({{.path = "root/usr/mail/me", .content = std::move(mailbox)},
                                    {.path = "mail.rc", .content = QUIET + rc},
                                    send_test::recording_script("deliver")}),
            .expected_stdout = std::move(output),
            .expected_files = {{.path = "deliver.args", .content = std::move(recipients)}}};
}

const std::string LUNCH = message("sue@host.org", "To: bob, me\nCc: cy\nSubject: lunch\n");

TEST(MailReply, Recipients) {
    const ProgramCase cases[] = {
        replying("the sender, the To: words relative to it (the comma stays), Cc:; the login name left out",
                 LUNCH, "reply\nthanks\n~.\nx\n", "sue@host.org\nbob,@host.org\ncy@host.org\n",
                 "To: sue@host.org bob,@host.org\nSubject: Re: lunch\nCc: cy@host.org\n\n"),
        replying("metoo keeps the login name", LUNCH, "reply 1\n~.\nx\n",
                 "sue@host.org\nbob,@host.org\nme@host.org\ncy@host.org\n",
                 "To: sue@host.org bob,@host.org me@host.org\nSubject: Re: lunch\nCc: cy@host.org\n\n",
                 "set metoo\n"),
        replying("alternates are left out whatever metoo says",
                 message("sue@host.org", "To: me2 bob\n"), "reply\n~.\nx\n", "sue@host.org\nbob@host.org\n",
                 "To: sue@host.org bob@host.org\n", "set metoo\nalternates me2\nunset asksub\n"),
        replying("a UUCP path: the words go through the sender's host",
                 message("a!b!joe", "To: sue\n"), "reply\n~.\nx\n", "a!b!joe\na!b!sue\n",
                 "To: a!b!joe a!b!sue\n", "unset asksub\n"),
        replying("conv=internet converts both", message("a!b!joe", "To: sue\n"), "reply\n~.\nx\n",
                 "joe@b.UUCP\nsue@b.UUCP\n", "To: joe@b.UUCP sue@b.UUCP\n", "set conv=internet\nunset asksub\n"),
        replying("Reply answers the senders only", LUNCH, "Reply\n~.\nx\n", "sue@host.org\n",
                 "To: sue@host.org\nSubject: Re: lunch\n\n"),
        replying("Reply to two messages: both senders, the first subject",
                 LUNCH + message("ann", "Subject: other\n"), "Reply 1 2\n~.\nx\n", "sue@host.org\nann\n",
                 "To: sue@host.org ann\nSubject: Re: lunch\n\n"),
        replying("reply to two messages is refused and leaves the lists empty",
                 LUNCH + message("ann", "Subject: other\n"), "reply 1 2\nmail cy\n~.\nx\n", "cy\n",
                 "Sorry, can't reply to multiple messages at once\n"),
        replying("a header without a separator is read only to the end of its message",
                 "From ann Mon Jan  1 10:00:00 2024\nSubject: one\n" + LUNCH, "reply 1\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: Re: one\n\n"),
    };
    send_test::expect_sent_cases(cases);
}

TEST(MailReply, Subjects) {
    const ProgramCase cases[] = {
        replying("Re: stays", message("ann", "Subject: Re: lunch\n"), "reply\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: Re: lunch\n\n"),
        replying("RE: stays", message("ann", "Subject: RE: lunch\n"), "reply\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: RE: lunch\n\n"),
        replying("Re gets added", message("ann", "Subject: lunch\n"), "reply\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: Re: lunch\n\n"),
        replying("no subject and asksub on: no empty line", message("ann", "X: y\n"), "reply\n~.\nx\n", "ann\n",
                 "To: ann\n"),
    };
    send_test::expect_sent_cases(cases);
    // The reply itself carries the subject and the text.
    ProgramCase c = replying("the text sent", message("ann", "Subject: lunch\n"), "reply\nyes\n~.\nx\n", "ann\n",
                             "To: ann\nSubject: Re: lunch\n\n");
    c.expected_files.push_back({.path = "deliver.input", .content = "From me {DATE}\nTo: ann\nSubject: Re: lunch\n\nyes\n\n"});
    send_test::expect_sent(c);
}

TEST(MailReply, MailCommandAliasesAndRecord) {
    const std::string sent = "From me {DATE}\nTo: team\n\nhi\n\n";
    const ProgramCase cases[] = {
        {.name = "the mail command without names", .program = "mail", .args = {"-N"}, .stdin_text = "mail\nx\n",
         .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/mail/me", .content = LUNCH}, {.path = "mail.rc", .content = QUIET}}),
         .expected_stdout = "Usage: mail name ...\n"},
        {.name = "an alias delivers to its members, one level deep", .program = "mail", .args = {"team"},
         .stdin_text = "hi\n", .env = sending_environment(),
         .files = sending_files({{.path = "mail.rc", .content = "alias team ann bob\nalias bob robert\n"}}),
         .expected_files = {{.path = "root/usr/mail/ann", .content = sent}, {.path = "root/usr/mail/bob", .content = sent}},
         .absent_files = {"root/usr/mail/robert", "root/usr/mail/team"}},
        {.name = "the newest definition of an alias wins", .program = "mail", .args = {"team"}, .stdin_text = "hi\n",
         .env = sending_environment(), .files = sending_files({{.path = "mail.rc", .content = "alias team ann\nalias team cy\n"}}),
         .expected_files = {{.path = "root/usr/mail/cy", .content = sent}}, .absent_files = {"root/usr/mail/ann"}},
        {.name = "record keeps a copy", .program = "mail", .args = {"ann"}, .stdin_text = "hi\n",
         .env = sending_environment(), .files = sending_files({{.path = "mail.rc", .content = "set record=outbox\n"}}),
         .expected_files = {{.path = "outbox", .content = "From me {DATE}\nTo: ann\n\nhi\n\n"}}},
        {.name = "record with outfolder goes into the folder directory", .program = "mail", .args = {"ann"},
         .stdin_text = "hi\n", .env = sending_environment(),
         .files = sending_files({{.path = "mail.rc", .content = "set record=outbox outfolder folder=mail\n"},
                                 {.path = "mail", .mode = 0755, .is_directory = true}}),
         .expected_files = {{.path = "mail/outbox", .content = "From me {DATE}\nTo: ann\n\nhi\n\n"}},
         .absent_files = {"outbox"}},
        {.name = "an absolute record ignores outfolder", .program = "mail", .args = {"ann"}, .stdin_text = "hi\n",
         .env = sending_environment(),
         .files = sending_files({{.path = "mail.rc", .content = "set record={DIR}/kept outfolder folder=mail\n"}}),
         .expected_files = {{.path = "kept", .content = "From me {DATE}\nTo: ann\n\nhi\n\n"}}},
        {.name = "a failed record is reported and the message still counts as sent", .program = "mail",
         .args = {"ann"}, .stdin_text = "hi\n", .env = sending_environment(),
         .files = sending_files({{.path = "mail.rc", .content = "set record=nodir/outbox\n"}}),
         .expected_stderr = "mail: record mail in `nodir/outbox': path not found\n",
         .absent_files = {"dead.letter"}},
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
