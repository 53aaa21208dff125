// Sending mode end to end: what each kind of recipient receives, byte for
// byte, and what a failed delivery leaves in DEAD.
#include <sys/stat.h>

#include "mail/tests/send_case.h"

namespace {

using send_test::mail_case;

// Runs mail as a sender in a scratch directory and compares the files, output and exit status it
// leaves with exact expected text. Three of the tests are tables: a case starts with a name,
// arguments and standard input, chained calls add environment, files put there beforehand and
// expected results, and expect_sent_cases takes the whole table. The other two call run_case
// themselves, because they look into the directory after the run, for many mailboxes or for
// permission bits, and must then remove it. OLD_MAIL ends in an empty line, so a letter appended
// to it begins directly with its From line.
const std::string OLD_MAIL = "From ann Mon Jan  1 10:00:00 2024\nSubject: old\n\nold text\n\n";
// {DATE} holds the place of the sending time, which differs from run to run. The newline is part
// of the constant; the UUCP test has to cut it off again.
const std::string FROM = "From me {DATE}\n";

TEST(MailDelivery, LocalMailboxesAndFiles) {
    // A body line starting with "From " gains a ">", or it would read as the start of another
    // message, while a line that already has the ">" stays as it is. To: names the failed
    // recipients too. In the DEAD report, 1/8 is lines and bytes: "keep me" and its newline are
    // one line of 8 bytes. The empty body still gives two newlines after the To: line, the
    // separator and the closing empty line.
    const harness::ProgramCase cases[] = {
        mail_case("a user's mailbox gains the From line, To:, the separator, the text and an empty line", {"joe"},
                  "hello\nFrom here\n>From there\n")
            .expect("root/usr/mail/joe", FROM + "To: joe\n\nhello\n>From here\n>From there\n\n"),
        mail_case("the subject of -s, and an existing mailbox appended to", {"-s", "lunch at one", "joe"}, "see you\n")
            .file("root/usr/mail/joe", OLD_MAIL)
            .expect("root/usr/mail/joe", OLD_MAIL + FROM + "To: joe\nSubject: lunch at one\n\nsee you\n\n"),
        mail_case("a recipient with a slash is that file; every recipient is named in To:", {"./box", "joe"}, "x\n")
            .expect("box", FROM + "To: ./box joe\n\nx\n\n")
            .expect("root/usr/mail/joe", FROM + "To: ./box joe\n\nx\n\n"),
        mail_case("a name given twice is delivered twice", {"joe", "joe"}, "x\n")
            .expect("root/usr/mail/joe", FROM + "To: joe joe\n\nx\n\n" + FROM + "To: joe joe\n\nx\n\n"),
        mail_case("an empty body is sent after the warning", {"joe"}, "")
            .out("Null message body; hope that's OK.\n")
            .expect("root/usr/mail/joe", FROM + "To: joe\n\n\n"),
        mail_case("a mailbox that cannot be opened fails, the others are served, the text goes to DEAD",
                  {"nodir/box", "joe"}, "keep me\n")
            .err("mail: nodir/box: no such file or directory\n")
            .out("\"{DIR}/dead.letter\" 1/8\n")
            .status(1)
            .expect("dead.letter", "keep me\n")
            .expect("root/usr/mail/joe", FROM + "To: nodir/box joe\n\nkeep me\n\n"),
        mail_case("a write that fails as on a full disk leaves the mailbox as it was", {"joe"}, "keep me\n")
            .env("MAIL_FAULT=append:fail")
            .file("root/usr/mail/joe", OLD_MAIL)
            .err("mail: writing mailbox \"{DIR}/root/usr/mail/joe\": no space left on device\n")
            .out("\"{DIR}/dead.letter\" 1/8\n")
            .status(1)
            .expect("root/usr/mail/joe", OLD_MAIL)
            .expect("dead.letter", "keep me\n"),
        mail_case("rmail sends like mail", {"joe"}, "x\n")
            .argv0("rmail")
            .expect("root/usr/mail/joe", FROM + "To: joe\n\nx\n\n"),
        mail_case("without LOGNAME nothing is read or sent", {"joe"}, "x\n")
            .without_env("LOGNAME=")
            .err("mail: you must set \"LOGNAME\" to use mail\n")
            .status(1)
            .absent("root/usr/mail/joe")
            .absent("dead.letter"),
    };
    send_test::expect_sent_cases(cases);
}

// Recipients come from two sources, u0 to u69 as arguments and u70 to u109 from one ~t line, and
// each of the 110 must end up with a mailbox. What the mailboxes contain is left to the other
// tests.
TEST(MailDelivery, NoRecipientIsDropped) {
    std::vector<std::string> names;
    for (int n = 0; n < 70; ++n)
        names.push_back("u" + std::to_string(n));
    // The input starts as a bare "~t"; the loop below appends the names to that same line, each
    // with its own leading space.
    mail_case c("seventy recipients on the command line and forty more by ~t", names, "~t");
    for (int n = 70; n < 110; ++n)
        c.c.stdin_text += " u" + std::to_string(n);
    // The first newline ends the ~t line, so "x" is the body and not a forty-first name.
    c.c.stdin_text += "\nx\n";
    harness::RunResult r = harness::run_case(c);
    EXPECT_EQ(0, r.status) << r.stderr_text;
    for (int n = 0; n < 110; ++n)
        EXPECT_TRUE(std::filesystem::exists(r.directory + "/root/usr/mail/u" + std::to_string(n))) << n;
    // run_case leaves the directory in place for the checks above. They are EXPECTs, so a failure
    // still reaches this removal.
    harness::remove_directory(r.directory);
}

// Every file mail creates that holds message text is the user's alone,
// whatever the umask lets through: a letter is private.
TEST(MailDelivery, FilesHoldingMessagesArePrivate) {
    // Under 022 a file created with mode 0666 would come out as 0644, so the 0600 below has to
    // come from mail itself. The mask belongs to the whole test process and is put back at the
    // end.
    mode_t old_mask = ::umask(022);
    // One run creates four files: nodir/box cannot be opened, which gives dead.letter, ~w gives
    // written, the record variable gives outbox, and joe has no mailbox yet.
    mail_case sending("a letter that failed, a ~w copy, the record and a new mailbox", {"nodir/box", "joe"},
                      "keep me\n~w written\n");
    sending.env("record={DIR}/outbox");
    // The copy is taken after record was set, so that setting carries over; name, arguments and
    // input are replaced below.
    harness::ProgramCase reading = sending;
    reading.name = "a save to a new file and a new MBOX";
    reading.args = {"-N"};
    // Message 1 is saved to a new file. Printing message 2 makes it read, so that quit moves it to
    // the MBOX and that file gets created as well.
    reading.stdin_text = "save 1 saved\nprint 2\nquit\n";
    // Places mbox inside the run's directory, where the check looks for it.
    reading.env.push_back("HOME={DIR}");
    reading.files.push_back({.path = "root/usr/mail/me", .content = OLD_MAIL + OLD_MAIL, .mode = 0600});
    // Each run is paired with the files it must have created, as paths relative to its directory.
    const std::pair<harness::ProgramCase, std::vector<std::string>> runs[] = {
        {sending, {"dead.letter", "written", "outbox", "root/usr/mail/joe"}},
        {reading, {"saved", "mbox"}},
    };
    for (const auto &[c, files] : runs) {
        harness::RunResult r = harness::run_case(c);
        for (const std::string &file : files) {
            struct ::stat status {};
            // The zeroed status matters when stat fails: the mode check then fails too instead of
            // reading leftover memory.
            EXPECT_EQ(0, ::stat((r.directory + "/" + file).c_str(), &status)) << c.name << ": " << file;
            EXPECT_EQ(0600u, status.st_mode & 0777) << c.name << ": " << file;
        }
        harness::remove_directory(r.directory);
    }
    ::umask(old_mask);
}

TEST(MailDelivery, CommandsAndTheDeliveryCommand) {
    // Builds the complete letter for the body "body". A command or sendmail gets the same bytes as
    // a mailbox, From line and closing empty line included.
    auto sent = [](const std::string &to) { return FROM + "To: " + to + "\n\nbody\n\n"; };
    // The recorded deliver.args has one argument per line, so an address that the shell had split
    // or run would show there or leave a pwned file. The 200000-byte body is larger than a usual
    // pipe buffer: mail is still writing when "true" exits unread, and must go on to joe.
    const harness::ProgramCase cases[] = {
        mail_case("a vertical bar runs the command with the message on its input", {"|cat > piped"}, "body\n")
            .expect("piped", sent("|cat > piped")),
        mail_case("sendmail gets the address as its argument and the message on its input", {"joe"}, "body\n")
            .env("sendmail={DIR}/deliver")
            .recording_script("deliver")
            .expect("deliver.args", "joe\n")
            .expect("deliver.input", sent("joe"))
            .absent("root/usr/mail/joe"),
        mail_case("an address with shell characters reaches sendmail as one word",
                  {"x;touch pwned", "$(touch pwned2)", "it's"}, "body\n")
            .env("sendmail={DIR}/deliver")
            .recording_script("deliver")
            .expect("deliver.args", "x;touch pwned\n$(touch pwned2)\nit's\n")
            .absent("pwned")
            .absent("pwned2"),
        mail_case("an option word the user types still reaches sendmail", {"joe"}, "~t -oQx\nbody\n")
            .env("sendmail={DIR}/deliver")
            .recording_script("deliver")
            .expect("deliver.args", "joe\n-oQx\n"),
        mail_case("sendmail wins over the UUCP rule; a vertical bar wins over sendmail", {"host!joe", "|cat > piped"},
                  "body\n")
            .env("sendmail={DIR}/deliver")
            .recording_script("deliver")
            .expect("deliver.args", "host!joe\n")
            .expect("piped", sent("host!joe |cat > piped")),
        mail_case("a command that reads nothing of a long message does not stop the others", {"|true", "joe"},
                  std::string(200000, 'x') + "\n")
            .expect("root/usr/mail/joe", FROM + "To: |true joe\n\n" + std::string(200000, 'x') + "\n\n"),
        mail_case("an empty sendmail counts as unset", {"joe"}, "body\n")
            .env("sendmail=")
            .expect("root/usr/mail/joe", sent("joe")),
    };
    send_test::expect_sent_cases(cases);
}

TEST(MailDelivery, UucpSpoolFiles) {
    const std::string local = send_test::local_system_name();
    // Fills the name up with zeros to six characters, so "abc" would become "abc000". The name
    // must not be longer than six, since the subtraction is unsigned.
    const std::string padded = local + std::string(6 - local.size(), '0');
    // File names carry the number with at least three digits and the texts inside carry six: 41 is
    // 041 and 000041, 9999 is 9999 and 009999. Number 41 thus gives D_zeq000.041.
    auto spool = [](char letter, const std::string &system, const std::string &number) {
        return "root/usr/spool/uucp/" + std::string(1, letter) + "_" + system + "." + number;
    };
    // The text of the D file named after the local system: it refers to the letter's data file and
    // holds the rmail command with the address.
    auto execute = [&](const std::string &seq6, const std::string &address) {
        return "U me " + local + "\nF D.zeq" + seq6 + "\nI D.zeq" + seq6 + "\nC rmail " + address + "\n";
    };
    // The text of the C file, one S line for each of the two D files. The system name is unpadded
    // here, although the file name on disk uses the padded one.
    auto command = [&](const std::string &seq6) {
        return "S  D.zeq" + seq6 + " D.zeq" + seq6 + " me - D.zeq" + seq6 + " 666 me\n" + "S  D." + local + seq6 +
               " X." + local + seq6 + " me - D." + local + seq6 + " 666 me\n";
    };
    // Drops the newline of FROM so that " remote from " and the system name continue the same
    // line; the rest matches a local letter.
    auto data = [&](const std::string &to) { return FROM.substr(0, FROM.size() - 1) + " remote from " + local + "\nTo: " + to + "\n\nbody\n\n"; };
    const std::string sequence = "root/usr/lib/uucp/SEQF";
    // The sequence file holds the next number to use in four digits: 0041 is used as 41 and leaves
    // 0042. In the clash case the other two spool files must be absent, so no half-queued letter
    // remains. The refused local machine must not even create the sequence file.
    const harness::ProgramCase cases[] = {
        mail_case("sequence 41: three spool files, and 0042 in the sequence file", {"host!user"}, "body\n")
            .file(sequence, "0041")
            .expect(spool('D', padded, "041"), execute("000041", "host!user"))
            .expect(spool('C', "zeq000", "041"), command("000041"))
            .expect(spool('D', "zeq000", "041"), data("host!user"))
            .expect(sequence, "0042"),
        mail_case("sequence 9999 is used and the file then holds 1000", {"host!user"}, "body\n")
            .file(sequence, "9999")
            .expect(spool('D', "zeq000", "9999"), data("host!user"))
            .expect(spool('C', "zeq000", "9999"), command("009999"))
            .expect(sequence, "1000"),
        mail_case("no sequence file: number 0, and the file then holds 0001", {"host!user"}, "body\n")
            .expect(spool('D', "zeq000", "000"), data("host!user"))
            .expect(spool('D', padded, "000"), execute("000000", "host!user"))
            .expect(sequence, "0001"),
        mail_case("a short sequence file counts as none", {"user@host"}, "body\n")
            .file(sequence, "12")
            .expect(spool('D', padded, "000"), execute("000000", "user@host"))
            .expect(sequence, "0001"),
        mail_case("two remote recipients take two numbers", {"a!x", "b%y"}, "body\n")
            .file(sequence, "0007")
            .expect(spool('D', padded, "007"), execute("000007", "a!x"))
            .expect(spool('D', padded, "008"), execute("000008", "b%y"))
            .expect(spool('D', "zeq000", "008"), data("a!x b%y"))
            .expect(sequence, "0009"),
        mail_case("an existing spool file is never written through: the recipient fails", {"host!user"}, "body\n")
            .file(sequence, "0005")
            .file(spool('D', "zeq000", "005"), "someone else's\n")
            .err("mail: creating UUCP spool file \"{DIR}/" + spool('D', "zeq000", "005") + "\": error -1\n")
            .out("\"{DIR}/dead.letter\" 1/5\n")
            .status(1)
            .expect(spool('D', "zeq000", "005"), "someone else's\n")
            .expect("dead.letter", "body\n")
            .absent(spool('D', padded, "005"))
            .absent(spool('C', "zeq000", "005")),
        mail_case("your own machine is refused", {local + "!user"}, "body\n")
            .out("sending to your own machine\n\"{DIR}/dead.letter\" 1/5\n")
            .status(1)
            .expect("dead.letter", "body\n")
            .absent(sequence),
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
