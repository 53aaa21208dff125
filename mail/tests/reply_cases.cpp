// The reply family and the mail command in reading mode: who a reply goes
// to, its subject, the record copy.  Recipients are read back from a
// recording script set as `sendmail`.
#include "mail/tests/send_case.h"

namespace {

using send_test::mail_case;

// Runs mail on small mailboxes and compares who gets each letter, what the terminal output is and
// which files are left. replying builds a reading-mode case whose `sendmail` is a recording
// script, so its recipients come back from deliver.args; the last test builds its cases directly
// and looks at the mailboxes under root/usr/mail. The tests hand their tables to
// send_test::expect_sent_cases. These settings come first in the mail.rc of the reading-mode
// cases, whose expected output holds no prompt.
const char *const QUIET = "set quiet\nset prompt\n";

// The header must end with its own newline, because the one added here makes the empty line that
// ends the header. message("ann", "X: y\n") gives the "From " line, "X: y", an empty line, "text"
// and an empty line.
std::string message(const std::string &sender, const std::string &header, const std::string &body = "text\n") {
    return "From " + sender + " Mon Jan  1 10:00:00 2024\n" + header + "\n" + body + "\n";
}

// Reading mode on the mailbox, with the commands as input; the recipients
// each sendmail call got, one per line.
mail_case replying(std::string name, std::string mailbox, std::string commands, std::string recipients,
                   std::string output, std::string rc = "") {
    // The login name is "me", as the mailbox path shows, and that is the name replies leave out.
    // The commands are the whole input: "reply\nok\n~.\nx\n" starts a reply, gives one line of
    // text, ends the letter with "~." and leaves with "x". The settings in rc come after QUIET, so
    // they can override it.
    return mail_case(std::move(name), {"-N"}, std::move(commands))
        .env("sendmail={DIR}/deliver")
        .file("root/usr/mail/me", std::move(mailbox))
        .file("mail.rc", QUIET + rc)
        .recording_script("deliver")
        .out(std::move(output))
        .expect("deliver.args", std::move(recipients));
}

// The sender has a host while bob, me and cy are bare names, so one message shows both the added
// "@host.org" and the dropped login name.
const std::string LUNCH = message("sue@host.org", "To: bob, me\nCc: cy\nSubject: lunch\n");

// Each case checks the recipients twice: in the header mail prints and in what the script was
// given. The printed list follows the original's separators: "To: bob, me" is answered with
// commas, "To: me2 bob" with blanks.
TEST(MailReply, Recipients) {
    const harness::ProgramCase cases[] = {
        replying("the sender, the To: names relative to it (commas separate them), Cc:; the login name left out",
                 LUNCH, "reply\nthanks\n~.\nx\n", "sue@host.org\nbob@host.org\ncy@host.org\n",
                 "To: sue@host.org, bob@host.org\nSubject: Re: lunch\nCc: cy@host.org\n\n"),
        replying("metoo keeps the login name", LUNCH, "reply 1\nok\n~.\nx\n",
                 "sue@host.org\nbob@host.org\nme@host.org\ncy@host.org\n",
                 "To: sue@host.org, bob@host.org, me@host.org\nSubject: Re: lunch\nCc: cy@host.org\n\n",
                 "set metoo\n"),
        replying("alternates are left out whatever metoo says",
                 message("sue@host.org", "To: me2 bob\n"), "reply\nok\n~.\nx\n", "sue@host.org\nbob@host.org\n",
                 "To: sue@host.org bob@host.org\n\n", "set metoo\nalternates me2\nunset asksub\n"),
        replying("a UUCP path: the words go through the sender's host",
                 message("a!b!joe", "To: sue\n"), "reply\nok\n~.\nx\n", "a!b!joe\na!b!sue\n",
                 "To: a!b!joe a!b!sue\n\n", "unset asksub\n"),
        replying("conv=internet converts both", message("a!b!joe", "To: sue\n"), "reply\nok\n~.\nx\n",
                 "joe@b.UUCP\nsue@b.UUCP\n", "To: joe@b.UUCP sue@b.UUCP\n\n", "set conv=internet\nunset asksub\n"),
        replying("Reply answers the senders only", LUNCH, "Reply\nok\n~.\nx\n", "sue@host.org\n",
                 "To: sue@host.org\nSubject: Re: lunch\n\n"),
        replying("Reply to two messages: both senders, the first subject",
                 LUNCH + message("ann", "Subject: other\n"), "Reply 1 2\nok\n~.\nx\n", "sue@host.org\nann\n",
                 "To: sue@host.org ann\nSubject: Re: lunch\n\n"),
        replying("reply to two messages is refused and leaves the lists empty",
                 LUNCH + message("ann", "Subject: other\n"), "reply 1 2\nmail cy\nok\n~.\nx\n", "cy\n",
                 "Sorry, can't reply to multiple messages at once\n"),
        replying("a header without a separator is read only to the end of its message",
                 "From ann Mon Jan  1 10:00:00 2024\nSubject: one\n" + LUNCH, "reply 1\nok\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: Re: one\n\n"),
    };
    send_test::expect_sent_cases(cases);
}

// Replies to Internet mail: folded fields, display names, quotes,
// comments, angle brackets and groups; Reply-To, then From:, then the
// "From " line; relative names only for bare names; each address once.
TEST(MailReply, InternetAddressLists) {
    const std::string list_message = message(
        "owner-list@lists.example.net",
        "From: Alice Archer <alice@example.com>\nReply-To: Widgets List <widgets@lists.example.net>\n"
        "To: Bob Baker <bob@example.com>,\n \"Cole, Carol\" <carol@example.org>,\n\tdee@example.net (Dee),\n"
        "  widgets@lists.example.net\nCc: friends: Ed <ed@example.com>, fay@example.com;, Me Myself <me>\n"
        "Subject: Re: widget\n sizes\n");
    const harness::ProgramCase cases[] = {
        replying("a folded list with display names, quotes, comments and a group; Reply-To answers", list_message,
                 "reply\nok\n~.\nx\n",
                 "widgets@lists.example.net\nbob@example.com\ncarol@example.org\ndee@example.net\n"
                 "ed@example.com\nfay@example.com\n",
                 "To: widgets@lists.example.net, bob@example.com, carol@example.org,\n    dee@example.net\n"
                 "Subject: Re: widget sizes\nCc: ed@example.com, fay@example.com\n\n"),
        replying("Reply answers the Reply-To address", list_message, "Reply\nok\n~.\nx\n",
                 "widgets@lists.example.net\n", "To: widgets@lists.example.net\nSubject: Re: widget sizes\n\n"),
        replying("without Reply-To, the From: address", message("sue@host.org", "From: \"Sue S.\" <sue@else.org>\n"),
                 "Reply\nok\n~.\nx\n", "sue@else.org\n", "To: sue@else.org\n\n", "unset asksub\n"),
        replying("an old-style From: is a word", message("sue@host.org", "From: sue@else.org\n"),
                 "Reply\nok\n~.\nx\n", "sue@else.org\n", "To: sue@else.org\n\n", "unset asksub\n"),
        replying("Reply to two messages from one sender answers it once",
                 message("ann", "From: Ann <ann@x.org>\n") + message("ann", "From: ann@x.org\n"), "Reply 1 2\nok\n~.\nx\n",
                 "ann@x.org\n", "To: ann@x.org\n\n", "unset asksub\n"),
        replying("only a bare name is made relative; a path or an address stays",
                 message("a!b!joe", "To: sue, c!dan, eve@x.org\n"), "reply\nok\n~.\nx\n",
                 "a!b!joe\na!b!sue\nc!dan\neve@x.org\n", "To: a!b!joe, a!b!sue, c!dan, eve@x.org\n\n",
                 "unset asksub\n"),
        replying("old-style words stay words", message("sue@host.org", "To: joe ann\n"), "reply\nok\n~.\nx\n",
                 "sue@host.org\njoe@host.org\nann@host.org\n", "To: sue@host.org joe@host.org ann@host.org\n\n",
                 "unset asksub\n"),
        replying("alternates compare the bare address", message("sue@host.org", "To: Me <me@home.org>, Bob <bob@x>\n"),
                 "reply\nok\n~.\nx\n", "sue@host.org\nbob@x\n", "To: sue@host.org, bob@x\n\n",
                 "unset asksub\nalternates me@home.org\n"),
    };
    send_test::expect_sent_cases(cases);
}

TEST(MailReply, Subjects) {
    // An existing prefix is kept as it was written, so "RE:" does not turn into "Re:". The last
    // case expects no empty line after "To: ann", while the replies without a subject in the tests
    // above unset asksub and expect one.
    const harness::ProgramCase cases[] = {
        replying("Re: stays", message("ann", "Subject: Re: lunch\n"), "reply\nok\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: Re: lunch\n\n"),
        replying("RE: stays", message("ann", "Subject: RE: lunch\n"), "reply\nok\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: RE: lunch\n\n"),
        replying("Re gets added", message("ann", "Subject: lunch\n"), "reply\nok\n~.\nx\n", "ann\n",
                 "To: ann\nSubject: Re: lunch\n\n"),
        replying("no subject and asksub on: no empty line", message("ann", "X: y\n"), "reply\nok\n~.\nx\n", "ann\n",
                 "To: ann\n"),
    };
    send_test::expect_sent_cases(cases);
    // The reply itself carries the subject and the text.
    send_test::expect_sent(replying("the text sent", message("ann", "Subject: lunch\n"), "reply\nyes\n~.\nx\n",
                                    "ann\n", "To: ann\nSubject: Re: lunch\n\n")
                               .expect("deliver.input", "From me {DATE}\nTo: ann\nSubject: Re: lunch\n\nyes\n\n"));
}

// No `sendmail` is set here, so letters to local names end up in files under root/usr/mail. Cases
// with a name as argument send a letter straight away and take the input as its text; those with
// "-N" and a mailbox start from the command prompt.
TEST(MailReply, MailCommandAliasesAndRecord) {
    // Both members of the alias get this same text: the To: line keeps the name as typed, not the
    // members.
    const std::string sent = "From me {DATE}\nTo: team\n\nhi\n\n";
    // Used for ann's mailbox and for the record file alike, so the copy must match the delivered
    // letter exactly.
    const std::string to_ann = "From me {DATE}\nTo: ann\n\nhi\n\n";
    // "~f" puts a '>' before the "From " line it copies, while "~m" indents that line by a tab and
    // leaves empty lines without one. After the bad "~f 7" the letter goes on, so the first "x" is
    // text and only the second leaves mail. In the alias case bob is both a member and an alias,
    // and robert must get nothing. The folder of 60 letters passes 64 characters once its path has
    // five or more in front; the directory exists, so the length alone sends the record to plain
    // outbox.
    const harness::ProgramCase cases[] = {
        mail_case("the mail command without names", {"-N"}, "mail\nx\n")
            .file("root/usr/mail/me", LUNCH)
            .file("mail.rc", QUIET)
            .out("Usage: mail name ...\n"),
        mail_case("the mail command sends and returns to the prompt", {"-N"}, "mail ann\nhi\n~.\nx\n")
            .file("root/usr/mail/me", LUNCH)
            .file("mail.rc", QUIET)
            .expect("root/usr/mail/ann", to_ann),
        mail_case("~f and ~m copy messages with every header line; ~m indents by a tab", {"-N"},
                  "mail ann\n~f 1\n~m\n~.\nx\n")
            .file("root/usr/mail/me", message("sue", "Subject: lunch\n", "text\n\nmore\n"))
            .file("mail.rc", QUIET)
            .out("Interpolating: 1\n(continue)\nInterpolating: 1\n(continue)\n")
            .expect("root/usr/mail/ann", "From me {DATE}\nTo: ann\n\n>From sue Mon Jan  1 10:00:00 2024\n"
                                         "Subject: lunch\n\ntext\n\nmore\n\n\n"
                                         "\tFrom sue Mon Jan  1 10:00:00 2024\n\tSubject: lunch\n\n\ttext\n\n\tmore\n\n\n\n"),
        mail_case("~f with a bad list", {"-N"}, "mail ann\n~f 7\nx\n~.\nx\n")
            .file("root/usr/mail/me", LUNCH)
            .file("mail.rc", QUIET)
            .out("Message number \"7\" out of range\n(continue)\n")
            .expect("root/usr/mail/ann", "From me {DATE}\nTo: ann\n\nx\n\n"),
        mail_case("an alias delivers to its members, one level deep", {"team"}, "hi\n")
            .file("mail.rc", "alias team ann bob\nalias bob robert\n")
            .expect("root/usr/mail/ann", sent)
            .expect("root/usr/mail/bob", sent)
            .absent("root/usr/mail/robert")
            .absent("root/usr/mail/team"),
        mail_case("the newest definition of an alias wins", {"team"}, "hi\n")
            .file("mail.rc", "alias team ann\nalias team cy\n")
            .expect("root/usr/mail/cy", sent)
            .absent("root/usr/mail/ann"),
        mail_case("record keeps a copy", {"ann"}, "hi\n").file("mail.rc", "set record=outbox\n").expect("outbox", to_ann),
        mail_case("record with outfolder goes into the folder directory", {"ann"}, "hi\n")
            .file("mail.rc", "set record=outbox outfolder folder=mail\n")
            .directory("mail")
            .expect("mail/outbox", to_ann)
            .absent("outbox"),
        mail_case("a folder path longer than 64 characters is not used for record", {"ann"}, "hi\n")
            .file("mail.rc", "set record=outbox outfolder folder=" + std::string(60, 'f') + "\n")
            .directory(std::string(60, 'f'))
            .expect("outbox", to_ann),
        mail_case("an absolute record ignores outfolder", {"ann"}, "hi\n")
            .file("mail.rc", "set record={DIR}/kept outfolder folder=mail\n")
            .expect("kept", to_ann),
        mail_case("a failed record is reported and the message still counts as sent", {"ann"}, "hi\n")
            .file("mail.rc", "set record=nodir/outbox\n")
            .err("mail: record mail in `nodir/outbox': no such file or directory\n")
            .expect("root/usr/mail/ann", to_ann)
            .absent("dead.letter"),
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
