// Sending mode end to end: what each kind of recipient receives, byte for
// byte, and what a failed delivery leaves in DEAD.
#include "mail/tests/send_case.h"

namespace {

using harness::FileSpec;
using harness::ProgramCase;

using send_test::sending_environment;
using send_test::sending_files;

const std::string OLD_MAIL = "From ann Mon Jan  1 10:00 GMT 2024\nSubject: old\n\nold text\n\n";

TEST(MailDelivery, LocalMailboxesAndFiles) {
    const ProgramCase cases[] = {
        {.name = "a user's mailbox gains the From line, To:, the separator, the text and an empty line",
         .program = "mail", .args = {"joe"}, .stdin_text = "hello\nFrom here\n>From there\n",
         .env = sending_environment(), .files = sending_files({}),
         .expected_files = {{.path = "root/usr/mail/joe",
                             .content = "From me {DATE}\nTo: joe\n\nhello\n>From here\n>From there\n\n"}}},
        {.name = "the subject of -s and an existing mailbox appended to",
         .program = "mail", .args = {"-s", "lunch at one", "joe"}, .stdin_text = "see you\n",
         .env = sending_environment(), .files = sending_files({{.path = "root/usr/mail/joe", .content = OLD_MAIL}}),
         .expected_files = {{.path = "root/usr/mail/joe",
                             .content = OLD_MAIL + "From me {DATE}\nTo: joe\nSubject: lunch at one\n\nsee you\n\n"}}},
        {.name = "a recipient with a slash is that file, and every recipient is named in To:",
         .program = "mail", .args = {"./box", "joe"}, .stdin_text = "x\n",
         .env = sending_environment(), .files = sending_files({}),
         .expected_files = {{.path = "box", .content = "From me {DATE}\nTo: ./box joe\n\nx\n\n"},
                            {.path = "root/usr/mail/joe", .content = "From me {DATE}\nTo: ./box joe\n\nx\n\n"}}},
        {.name = "a name given twice is delivered twice",
         .program = "mail", .args = {"joe", "joe"}, .stdin_text = "x\n",
         .env = sending_environment(), .files = sending_files({}),
         .expected_files = {{.path = "root/usr/mail/joe",
                             .content = "From me {DATE}\nTo: joe joe\n\nx\n\nFrom me {DATE}\nTo: joe joe\n\nx\n\n"}}},
        {.name = "an empty body is sent after the warning",
         .program = "mail", .args = {"joe"}, .stdin_text = "",
         .env = sending_environment(), .files = sending_files({}),
         .expected_stdout = "Null message body; hope that's OK.\n",
         .expected_files = {{.path = "root/usr/mail/joe", .content = "From me {DATE}\nTo: joe\n\n\n"}}},
        {.name = "a mailbox that cannot be opened fails, and the text goes to DEAD",
         .program = "mail", .args = {"nodir/box", "joe"}, .stdin_text = "keep me\n",
         .env = sending_environment(), .files = sending_files({}),
         .expected_stderr = "mail: nodir/box: path not found\n", .expected_status = 1,
         .expected_files = {{.path = "dead.letter", .content = "keep me\n"},
                            {.path = "root/usr/mail/joe", .content = "From me {DATE}\nTo: nodir/box joe\n\nkeep me\n\n"}}},
        {.name = "rmail sends like mail",
         .program = "mail", .args = {"joe"}, .stdin_text = "x\n", .env = sending_environment(),
         .files = sending_files({}), .argv0 = "rmail",
         .expected_files = {{.path = "root/usr/mail/joe", .content = "From me {DATE}\nTo: joe\n\nx\n\n"}}},
        {.name = "without LOGNAME nothing is read or sent",
         .program = "mail", .args = {"joe"}, .stdin_text = "x\n", .env = {"ROOTDIR={DIR}/root"},
         .files = sending_files({}), .expected_stderr = "mail: you must set \"LOGNAME\" to use mail\n",
         .expected_status = 1, .absent_files = {"root/usr/mail/joe", "dead.letter"}},
    };
    send_test::expect_sent_cases(cases);
}

TEST(MailDelivery, CommandsAndTheDeliveryCommand) {
    const std::string sent = "From me {DATE}\nTo: {TO}\n\nbody\n\n";
    auto with_to = [&](const std::string &to) {
        std::string text = sent;
        return text.replace(text.find("{TO}"), 4, to);
    };
    const ProgramCase cases[] = {
        {.name = "a vertical bar runs the command with the message on its input",
         .program = "mail", .args = {"|cat > piped"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({}), .expected_files = {{.path = "piped", .content = with_to("|cat > piped")}}},
        {.name = "sendmail gets the address as its argument and the message on its input",
         .program = "mail", .args = {"joe"}, .stdin_text = "body\n",
         .env = sending_environment({"sendmail={DIR}/deliver"}), .files = sending_files({send_test::recording_script("deliver")}),
         .expected_files = {{.path = "deliver.args", .content = "joe\n"}, {.path = "deliver.input", .content = with_to("joe")}},
         .absent_files = {"root/usr/mail/joe"}},
        {.name = "an address with shell characters reaches sendmail as one word",
         .program = "mail", .args = {"x;touch pwned", "$(touch pwned2)", "it's"}, .stdin_text = "body\n",
         .env = sending_environment({"sendmail={DIR}/deliver"}), .files = sending_files({send_test::recording_script("deliver")}),
         .expected_files = {{.path = "deliver.args", .content = "it's\n"}},
         .absent_files = {"pwned", "pwned2"}},
        {.name = "sendmail wins over the UUCP rule; a vertical bar wins over sendmail",
         .program = "mail", .args = {"host!joe", "|cat > piped"}, .stdin_text = "body\n",
         .env = sending_environment({"sendmail={DIR}/deliver"}), .files = sending_files({send_test::recording_script("deliver")}),
         .expected_files = {{.path = "deliver.args", .content = "host!joe\n"},
                            {.path = "piped", .content = with_to("host!joe |cat > piped")}}},
        {.name = "an empty sendmail counts as unset",
         .program = "mail", .args = {"joe"}, .stdin_text = "body\n", .env = sending_environment({"sendmail="}),
         .files = sending_files({}), .expected_files = {{.path = "root/usr/mail/joe", .content = with_to("joe")}}},
    };
    send_test::expect_sent_cases(cases);
}

TEST(MailDelivery, UucpSpoolFiles) {
    const std::string local = send_test::local_system_name();
    const std::string padded = local + std::string(6 - local.size(), '0');
    auto spool = [&](char letter, const std::string &system, const std::string &number) {
        return "root/usr/spool/uucp/" + std::string(1, letter) + "_" + system + "." + number;
    };
    auto execute = [&](const std::string &seq6, const std::string &address) {
        return "U me " + local + "\nF D.zeq" + seq6 + "\nI D.zeq" + seq6 + "\nC rmail " + address + "\n";
    };
    auto command = [&](const std::string &seq6) {
        return "S  D.zeq" + seq6 + " D.zeq" + seq6 + " me - D.zeq" + seq6 + " 666 me\n" + "S  D." + local + seq6 +
               " X." + local + seq6 + " me - D." + local + seq6 + " 666 me\n";
    };
    const std::string data = "From me {DATE} remote from " + local + "\nTo: host!user\n\nbody\n\n";
    const ProgramCase cases[] = {
        {.name = "sequence 41: three spool files and 0042 in the sequence file",
         .program = "mail", .args = {"host!user"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/lib/uucp/SEQF", .content = "0041"}}),
         .expected_files = {{.path = spool('D', padded, "041"), .content = execute("000041", "host!user")},
                            {.path = spool('C', "zeq000", "041"), .content = command("000041")},
                            {.path = spool('D', "zeq000", "041"), .content = data},
                            {.path = "root/usr/lib/uucp/SEQF", .content = "0042"}}},
        {.name = "sequence 9999 is used and the file then holds 1000",
         .program = "mail", .args = {"host!user"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/lib/uucp/SEQF", .content = "9999"}}),
         .expected_files = {{.path = spool('D', "zeq000", "9999"), .content = data},
                            {.path = spool('C', "zeq000", "9999"), .content = command("009999")},
                            {.path = "root/usr/lib/uucp/SEQF", .content = "1000"}}},
        {.name = "no sequence file: number 0, and the file then holds 0001",
         .program = "mail", .args = {"host!user"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({}),
         .expected_files = {{.path = spool('D', "zeq000", "000"), .content = data},
                            {.path = spool('D', padded, "000"), .content = execute("000000", "host!user")},
                            {.path = "root/usr/lib/uucp/SEQF", .content = "0001"}}},
        {.name = "a short sequence file is replaced",
         .program = "mail", .args = {"user@host"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/lib/uucp/SEQF", .content = "12"}}),
         .expected_files = {{.path = spool('D', padded, "000"), .content = execute("000000", "user@host")},
                            {.path = "root/usr/lib/uucp/SEQF", .content = "0001"}}},
        {.name = "two remote recipients take two numbers",
         .program = "mail", .args = {"a!x", "b%y"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/lib/uucp/SEQF", .content = "0007"}}),
         .expected_files = {{.path = spool('D', padded, "007"), .content = execute("000007", "a!x")},
                            {.path = spool('D', padded, "008"), .content = execute("000008", "b%y")},
                            {.path = "root/usr/lib/uucp/SEQF", .content = "0009"}}},
        {.name = "an existing spool file is never written through: the recipient fails",
         .program = "mail", .args = {"host!user"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({{.path = "root/usr/lib/uucp/SEQF", .content = "0005"},
                                {.path = spool('D', "zeq000", "005"), .content = "someone else's\n"}}),
         .expected_stderr = "mail: creating UUCP spool file \"{DIR}/" + spool('D', "zeq000", "005") +
                            "\": file exists\n",
         .expected_status = 1,
         .expected_files = {{.path = spool('D', "zeq000", "005"), .content = "someone else's\n"},
                            {.path = "dead.letter", .content = "body\n"}}},
        {.name = "your own machine is refused",
         .program = "mail", .args = {local + "!user"}, .stdin_text = "body\n", .env = sending_environment(),
         .files = sending_files({}), .expected_stdout = "sending to your own machine\n", .expected_status = 1,
         .expected_files = {{.path = "dead.letter", .content = "body\n"}},
         .absent_files = {"root/usr/lib/uucp/SEQF"}},
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
