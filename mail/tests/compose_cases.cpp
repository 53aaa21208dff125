// The composer in sending mode, driven from a pipe: the escapes, the end of
// input, DEAD, and what each escape prints.
#include "mail/tests/send_case.h"

namespace {

using send_test::mail_case;

// The summary that ~? prints, tabs and line ends included; a change to the program's text must be
// repeated here. The case that uses it adds the empty-body notice, since that message has no text.
const char *const HELP =
    "~!command\tPass command to shell\n~.\t\tTerminate message input\n~:command\tExecute mail command (also "
    "~_command )\n~?\t\tPrint this summary\n~A\t\tInsert \"Sign\" variable into message\n~a\t\tInsert \"sign\" "
    "variable into message\n~b name ...\tAdd names to Bcc list\n~c name ...\tAdd names to Cc list\n~d\t\tRead "
    "dead.letter into message\n~e\t\tInvoke editor on message\n~f [msglist]\tInsert messages as is into "
    "message\n~h\t\tPrompt for Subject, To, Cc, and Bcc\n~i variable\tInsert the named variable into "
    "message\n~m [msglist]\tLike ~f, but indent messages by a tab\n~p\t\tPrint message entered so far\n~q\t\tQuit "
    "input mode & write \"dead.letter\"\n~r file\t\tRead specified file (also ~<file or ~<!command )\n~s "
    "string\tSet subject to \"string\"\n~t name ...\tAdd names to To list\n~v\t\tUse visual editor on "
    "message\n~w file\t\tWrite partial message into file\n~x\t\tQuit input mode.\n~|command\tPipe message "
    "through shell \"command\"\n";

// joe is sent the input; the mailbox and standard output afterwards.
mail_case sending(std::string name, std::string input, std::string mailbox, std::string output = "") {
    // Expects a delivery to joe, so cases where the message is abandoned build a mail_case
    // directly. The expected output defaults to empty, and further files and variables are chained
    // onto the result.
    return mail_case(std::move(name), {"joe"}, std::move(input)).out(std::move(output)).expect("root/usr/mail/joe", std::move(mailbox));
}

// {DATE} takes the place of the sending date, which changes from run to run.
const std::string FROM = "From me {DATE}\n";

// A delivered copy holds the From line, the header lines, an empty line, the text and a closing
// empty line. Bcc names show in ~p and ~h but not in the copy. In the folding case the To: line
// reaches 69 columns with the b name; the 20 c's would make it 90, so they move to a line indented
// by four, the width of the label.
TEST(MailCompose, HeaderEscapes) {
    // In the ~h case each header line is offered for editing, address lists with a trailing space,
    // so ann typed after "joe " becomes a second name. Three \x08 keys rub out old, each echoed as
    // backspace, space, backspace, before new is typed. Escape (\x1b) clears the whole Cc: line,
    // three characters with its space, so cy gets no Cc: line. \x01 shows as ^A, so the first \x7f
    // erases two columns; the second finds the line empty and prints nothing.
    const harness::ProgramCase cases[] = {
        sending("~s ~t ~c set the header; ~b recipients get the text but are never named",
                "~s  lunch at one\n~t ann\n~c cy  dee\n~b bo\ntext\n",
                FROM + "To: joe ann\nSubject: lunch at one\nCc: cy dee\n\ntext\n\n"),
        sending("~s with nothing leaves the subject", "~s lunch\n~s   \ntext\n",
                FROM + "To: joe\nSubject: lunch\n\ntext\n\n"),
        sending("~p shows the header and the text so far",
                "~s hi\n~c cy\n~b bo\none\n~p\ntwo\n", FROM + "To: joe\nSubject: hi\nCc: cy\n\none\ntwo\n\n",
                "----------\nMessage contains ...\nTo: joe\nSubject: hi\nCc: cy\nBcc: bo\n\none\n(continue)\n"),
        sending("~p with save off shows only the header", "one\n~p\n", FROM + "To: joe\n\none\n\n",
                "----------\nMessage contains ...\nTo: joe\n\n(continue)\n").file("mail.rc", "unset save\n"),
        sending("~h without a terminal takes its keys from standard input",
                "~s old\n~c cy\n~h\nann\n\x08\x08\x08new\n\x1b\n\x01\x7f\x7f bo\ntext\n",
                FROM + "To: joe ann\nSubject: new\n\ntext\n\n",
                "To: joe ann\nSubject: old\b \b\b \b\b \bnew\nCc: cy \b \b\b \b\b \b\nBcc: ^A\b \b\b \b bo\n"
                "(continue)\n"),
        sending("a long To: list folds under its label",
                "~t " + std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(20, 'c') + "\nx\n",
                FROM + "To: joe " + std::string(30, 'a') + " " + std::string(30, 'b') + "\n    " +
                    std::string(20, 'c') + "\n\nx\n\n"),
    };
    send_test::expect_sent_cases(cases);
}

// Input without ~. or a recognised lone dot is ended by the end of input, which also sends the
// message. Counts in the output are lines/bytes: notes holds two lines of 7 bytes, hence 2/14, and
// hi there with its newline gives 1/9. An escape that is unknown or refused adds nothing to the
// text, and composing goes on.
TEST(MailCompose, TextEscapes) {
    // ~:set dot acts on the message already being composed: print is refused, x is kept, and the
    // lone dot then ends the text before the last line. sed -i and false serve as editors because
    // they need no terminal. sed turns body into BODY in the file it is given, and more is added
    // after it; false exits with a failure, so the text stays as it was and (continue) is not
    // printed.
    const harness::ProgramCase cases[] = {
        sending("~~ appends the line with one escape character dropped", "~~x\n~~~\n", FROM + "To: joe\n\n~x\n~~\n\n"),
        sending("~i inserts a variable's text; nosuch and empty ones add nothing",
                "~i toplines\n~i nosuch\n~i sign\n~i asksub\n", FROM + "To: joe\n\n5\nYES\n\n", "5\nYES\n"),
        sending("~a and ~A insert sign and Sign", "~a\n~A\n", FROM + "To: joe\n\n-- ann\nANN\n\n", "-- ann\nANN\n")
            .env("sign=-- ann")
            .env("Sign=ANN"),
        sending("~r and ~< read a file, ~r ! a command's output",
                "~r notes\n~<notes\n~r !echo hi there\n",
                FROM + "To: joe\n\nline 1\nline 2\nline 1\nline 2\nhi there\n\n",
                "\"notes\" 2/14\n(continue)\n\"notes\" 2/14\n(continue)\n\"!echo hi there\" 1/9\n(continue)\n")
            .file("notes", "line 1\nline 2\n"),
        sending("~r without a name", "~r\nx\n", FROM + "To: joe\n\nx\n\n", "Missing file name\n"),
        sending("~d reads DEAD", "~d\n", FROM + "To: joe\n\nold letter\n\n", "\"{DIR}/dead.letter\" 1/11\n(continue)\n")
            .file("dead.letter", "old letter\n"),
        sending("~! runs a command, then prints !", "~!echo ran\nx\n", FROM + "To: joe\n\nx\n\n", "ran\n!"),
        sending("~? prints the summary", "~?\n", FROM + "To: joe\n\n\n", HELP + std::string("Null message body; hope that's OK.\n")),
        sending("an unknown escape", "~z top\n", FROM + "To: joe\n\n\n",
                "Unknown command \"~z top\".  Type ~? for help.\nNull message body; hope that's OK.\n"),
        sending("~| is not there yet", "~|sort\nx\n", FROM + "To: joe\n\nx\n\n", "Not yet implemented\n"),
        sending("~f has no messages in sending mode", "~f\nx\n", FROM + "To: joe\n\nx\n\n",
                "mail: not in interactive mode\n(continue)\n"),
        sending("~: runs a command; ones that need messages are refused", "~:set dot\n~:print\nx\n.\nnot sent\n",
                FROM + "To: joe\n\nx\n\n", "Command \"print\": may not execute while sending\n"),
        sending("~v hands the text to VISUAL and goes on at its end", "body\n~v\nmore\n",
                FROM + "To: joe\n\nBODY\nmore\n\n", "(continue)\n")
            .env("VISUAL=sed -i s/body/BODY/"),
        sending("~e with an editor that fails: no (continue), the text stays", "body\n~e\nmore\n",
                FROM + "To: joe\n\nbody\nmore\n\n")
            .env("EDITOR=false"),
        sending("~w writes the text so far", "one\n~w part\ntwo\n", FROM + "To: joe\n\none\ntwo\n\n",
                "\"part\" 1/4\n(continue)\n"),
        sending("~. ends the text", "one\n~.\ntwo\n", FROM + "To: joe\n\none\n\n"),
        sending("with dot, a lone . ends the text", "one\n.\ntwo\n", FROM + "To: joe\n\none\n\n").file("mail.rc", "set dot\n"),
        sending("without dot, a lone . is text", "one\n.\ntwo\n", FROM + "To: joe\n\none\n.\ntwo\n\n"),
        sending("another escape character", "!s hi\n~s no\n", FROM + "To: joe\nSubject: hi\n\n~s no\n\n").file("mail.rc", "set escape=!\n"),
        sending("an empty escape makes every line text", "~s no\n", FROM + "To: joe\n\n~s no\n\n").file("mail.rc", "set escape\n"),
    };
    send_test::expect_sent_cases(cases);
}

// Both ~q and ~x end with status 1, but ~q leaves the text in DEAD, unless save is off, and ~x
// does not. DEAD is overwritten rather than appended to: the older letter is gone, and the notice
// counts 1/4, the one line just typed.
TEST(MailCompose, AbandoningAndDead) {
    const harness::ProgramCase cases[] = {
        mail_case("~w then ~q: the file holds the text so far and DEAD is replaced by it", {"joe"}, "one\n~w out\n~q\n")
            .file("dead.letter", "an older letter\n")
            .out("\"out\" 1/4\n(continue)\n\"{DIR}/dead.letter\" 1/4\n")
            .status(1)
            .expect("out", "one\n")
            .expect("dead.letter", "one\n")
            .absent("root/usr/mail/joe"),
        mail_case("~x abandons without saving", {"joe"}, "one\n~x\n")
            .status(1)
            .absent("root/usr/mail/joe")
            .absent("dead.letter"),
        mail_case("DEAD follows the variable", {"joe"}, "one\n~q\n")
            .env("DEAD={DIR}/kept")
            .out("\"{DIR}/kept\" 1/4\n")
            .status(1)
            .expect("kept", "one\n"),
        mail_case("with save off ~q keeps nothing", {"joe"}, "one\n~q\n")
            .file("mail.rc", "unset save\n")
            .status(1)
            .absent("dead.letter"),
    };
    send_test::expect_sent_cases(cases);
}

} // namespace
