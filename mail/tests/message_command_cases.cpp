// The message and file commands: delete and its variants, the state
// commands and their fate at quit, save/write/copy reports and files (and
// what happens when the append fails or the file is locked), pipe, folder
// switching, folders, and the informational commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "mail/tests/display_fixture.h"

namespace {

using namespace display_test;

// What `from *` prints while no command has changed a state. The current mark is on message 2, not
// 1, because message 1 has already been read; commands below that name no message, such as a bare
// `save`, `pipe` or `=`, therefore act on message 2.
const std::string kFiveLines = kAliceLine + marked(kPathLine) + kBangLine + kCarolLine + kDaveLine;

// A message as quit writes it back: "Status: " before the separator line.
std::string with_status(const std::string &message, const std::string &status) {
    // The search finds the newline that ends the last header line, and one more is the empty line
    // itself: in "A\nB\n\nbody" it finds 3, so the separator is at 4. The message must have an
    // empty line. Without one, npos plus 1 wraps to 0 and the status line would land before the
    // From line.
    std::size_t separator = message.find("\n\n") + 1;
    // The line is inserted, not replaced, so a message that already carries a status would end up
    // with two. That is why kAlice (read) and kBang (unread) appear bare in the expected files
    // below, while the new messages go through this function.
    return message.substr(0, separator) + "Status: " + status + "\n" + message.substr(separator);
}

// Each case starts on message 2 of five. After a delete the current message is the next one left,
// or the previous one when there is none: deleting 2 and 3 gives 4, deleting 5 gives 4, and
// deleting all gives 0. Undelete moves to the last message it restored, so `undelete 2 3` ends on
// 3. dp and dt show the new current message themselves, whereas plain delete does so when
// autoprint is set.
const harness::ProgramCase delete_cases[] = {
    quiet("dp on the last message: At EOF, back without showing", "dp 5\n=\n", "At EOF\n4\n"),
    quiet("dp shows the next message", "dp 2\n=\n", "Message  3:\n" + kBang + "3\n"),
    quiet("dt is dp", "dt 4\n", "Message  5:\n" + kDave),
    quiet("delete moves on without showing", "delete 2 3\n=\nfrom *\n", "4\n" + kAliceLine + marked(kCarolLine) + kDaveLine),
    quiet("deleting every message leaves no current one", "delete *\n=\n", "0\n"),
    with(quiet("autoprint shows the next message", "delete 2\n", "Message  3:\n" + kBang), "autoprint="),
    with(quiet("autoprint at the end shows the previous one", "delete 5\n=\n", "Message  4:\n" + kCarol + "4\n"),
         "autoprint="),
    quiet("undelete, deleted messages included", "delete 2 3\nundelete 2 3\nfrom *\n",
          kAliceLine + kPathLine + marked(kBangLine) + kCarolLine + kDaveLine),
    with(quiet("undelete with autoprint shows the current message", "delete 3\nundelete 3\n",
               "Message  4:\n" + kCarol + "Message  3:\n" + kBang),
         "autoprint="),
};

TEST(MailMessageCommands, Delete) { harness::expect_cases(delete_cases); }

// The first two characters of a header line are the current mark and the state, so substr(2) drops
// both and the case puts its own pair in front, such as " P" for a held message that is not
// current. In the first case `copy 4 f` makes 4 current, and the later `Copy 5` does not move it.
const harness::ProgramCase state_cases[] = {
    quiet("state characters", "hold 2\nmbox 3\ncopy 4 f\nSave 4\nCopy 5\nfrom *\n",
          "\"f\" [New file] 6/116\n" + kAliceLine + " P" + kPathLine.substr(2) + " M" + kBangLine.substr(2) +
              marked(kCarolLine) + kDaveLine),
    quiet("touch leaves a saved message saved", "save 4 f\ntouch 4 5\nfrom 4 5\n",
          "\"f\" [New file] 6/116\n *" + kCarolLine.substr(2) + as_read(kDaveLine)),
    quiet("preserve is hold", "preserve 1\nfrom 1\n", ">P" + kAliceLine.substr(2)),
    quiet("size", "size 1 3\n=\n", "1: 121\n3: 86\n3\n"),
    quiet("Save and Copy take a list and change nothing", "Save 1 2\nCopy 3\nfrom *\n", kFiveLines),
    [] {
        // read and marked go to MBOX, preserved stays, saved is dropped.
        harness::ProgramCase c = quiet("the states at quit", "hold 2\nmbox 3\nsave 4 f\ntouch 5\nquit\n",
                                       "\"f\" [New file] 6/116\nSaved 3 messages in \"{DIR}/mbox\"\n"
                                       "Held 1 message in \"" + kBoxPath + "\"\n");
        // Set again after quiet has built the case, so that the input is exactly these commands
        // and the run ends in this quit, whose rewritten files are what is checked.
        c.stdin_text = "hold 2\nmbox 3\nsave 4 f\ntouch 5\nquit\n";
        // All five messages are accounted for: 2 is held and gains its status, 1, 3 and 5 go to
        // MBOX, and 4 was saved, so it is in f and nowhere else. Message 5 gets RO because touch
        // counts as reading it; message 3 keeps the status it had.
        c.expected_files = {file(kBox, with_status(kPath, "O")), file("mbox", kAlice + kBang + with_status(kDave, "RO")),
                            file("f", kCarol)};
        return c;
    }(),
};

TEST(MailMessageCommands, States) { harness::expect_cases(state_cases); }

// Existing content for files that a command appends to or must leave alone. It has no status line,
// so a mailbox holding it counts it as new.
const std::string kOld = "From old Sun Dec 20 09:00:00 2026\n\nold\n";

// Reports give lines/bytes summed over the messages written: messages 3 and 4 are 5/86 and 6/116,
// together 11/202. `write` counts just the body, so message 2 drops from 5/81 to 2/20. A lone word
// is taken as the file name even when it is a number, hence `save 3` writes message 2 to a file
// called 3. The empty letters/.exists is there so that the folder directory exists before mail
// runs.
const harness::ProgramCase save_cases[] = {
    expecting_file(quiet("save without a file: MBOX, new then appended", "save\nsave\n",
                         "\"{DIR}/mbox\" [New file] 5/81\n\"{DIR}/mbox\" [Appended] 5/81\n"),
                   "mbox", kPath + kPath),
    expecting_file(with_file(quiet("save to an existing file appends", "save 3 4 out\n=\n",
                                   "\"out\" [Appended] 11/202\n4\n"),
                             "out", kOld),
                   "out", kOld + kBang + kCarol),
    expecting_file(quiet("a single word is the file", "save 3\n", "\"3\" [New file] 5/81\n"), "3", kPath),
    expecting_file(quiet("write leaves out the header and separator", "write 2 out\nfrom 2\n",
                         "\"out\" [New file] 2/20\n>*" + kPathLine.substr(2)),
                   "out", "routed far\nand wide\n"),
    expecting_file(quiet("copy keeps the state", "copy 2 out\nfrom 2\n", "\"out\" [New file] 5/81\n" + marked(kPathLine)),
                   "out", kPath),
    expecting_file(with(with_file(quiet("+name goes into the folder directory", "save 1 +keep\n",
                                        "\"+keep\" [New file] 6/121\n"),
                                  "letters/.exists", ""),
                        "folder=letters"),
                   "letters/keep", kAlice),
    // Stored as it is: no status line added, nothing escaped.
    expecting_file(quiet("a message is saved as stored, without a status line", "save 5 out\n",
                         "\"out\" [New file] 6/90\n"),
                   "out", kDave),
};

TEST(MailMessageCommands, Save) { harness::expect_cases(save_cases); }

// Devices are written without a lock: /dev/null takes a save (the message
// is then saved), /dev/full refuses it (the message keeps its state).
const harness::ProgramCase device_cases[] = {
    quiet("save to /dev/null", "save 2 /dev/null\nfrom 2\n", "\"/dev/null\" [New file] 5/81\n>*" + kPathLine.substr(2)),
    with_stderr(quiet("save to /dev/full", "save 2 /dev/full\nfrom 2\n", marked(kPathLine)),
                "save: file \"/dev/full\": no space left on device\n"),
};

TEST(MailMessageCommands, SaveToADevice) { harness::expect_cases(device_cases); }

// Totals past 16 bits: a 70,000-line message in the header line, size,
// save and pipe.
TEST(MailMessageCommands, WideTotals) {
    // Three lines come before the body (From, Subject and the empty line), so the total is 70,003
    // lines. A count kept in 16 bits would wrap and show 4,467 instead.
    std::string big = "From wide Mon Dec 21 09:00:00 2026\nSubject: big\n\n";
    for (int n = 0; n < 70000; ++n)
        big += "a line of the body\n";
    // Taken from the text itself, so the byte count in the expected output follows any change to
    // the message.
    std::string size = std::to_string(big.size());
    // `true` exits without reading its input, yet the pipe report must still give the size of the
    // whole message.
    harness::ProgramCase c = expecting_file(
        quiet("wide", "from 1\nsize 1\nsave 1 out\npipe 1 true\n",
              ">N  1 wide               Mon Dec 21 09:00 70003/" + size + " big\n1: " + size + "\n\"out\" [New file] 70003/" +
                  size + "\nPipe to: \"true\"\n\"true\" 70003/" + size + "\n",
              big),
        "out", big);
    harness::expect_case(c);
}

// A save that fails (here the disk is full when the append is flushed)
// leaves the file as it was and the message unsaved, so quit keeps it in
// the mailbox instead of dropping the only copy.
TEST(MailMessageCommands, FailedSaveLosesNothing) {
    // Message 1 was already read, so quit moves it to MBOX as usual; the other four are held,
    // including 2 and 4, whose save failed. Had they been marked saved, quit would have dropped
    // them and the held count would be 2.
    harness::ProgramCase c = with_file(quiet("full disk", "", "Saved 1 message in \"{DIR}/mbox\"\nHeld 4 messages in \"" +
                                                                  kBoxPath + "\"\n"),
                                       "out", kOld);
    c.stdin_text = "save 2 4 out\nquit\n";
    // Makes the append fail on cue in the test build, so this case needs neither root nor a disk
    // that is really full.
    c.env.push_back("MAIL_FAULT=append:fail");
    c.expected_stderr = "save: file \"out\": no space left on device\n";
    // `out` must hold its old message and nothing after it, and messages 2 and 4 must be back in
    // the mailbox with the status that quit gives to unread mail.
    c.expected_files = {file("out", kOld),
                        file(kBox, with_status(kPath, "O") + kBang + with_status(kCarol, "O") + with_status(kDave, "O")),
                        file("mbox", kAlice)};
    harness::expect_case(c);
}

// The same on a real full disk, where this machine lets the test mount a
// small file system: the append that does not fit is cut back off the file.
TEST(MailMessageCommands, SaveOntoARealFullDisk) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/mail-full-XXXXXX";
    // The user is checked first: for anyone but root the condition stops there, and no directory
    // is made that the skip would leave behind.
    if (::geteuid() != 0 || ::mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "needs root to mount a small file system";
    std::string small = pattern;
    // 64k is room for the 81 bytes of message 1 but not for the 200,000 and more of message 2, so
    // one run shows both a save that works and one that fails.
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + small + " 2>/dev/null").c_str()) != 0) {
        ::rmdir(pattern);
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    std::string big = "From wide Mon Dec 21 09:00:00 2026\nSubject: big\n\n";
    while (big.size() < 200000)
        big += "a line of the body that will not fit\n";
    // The mailbox holds the small message and then the big one. The commands and the output are
    // replaced below, since they need the mount point's name.
    harness::ProgramCase c = quiet("full", "", "Held 2 messages in \"" + kBoxPath + "\"\n", kPath + big);
    c.stdin_text = "save 1 " + small + "/first\nsave 2 " + small + "/out\nquit\n";
    c.expected_stdout = "\"" + small + "/first\" [New file] 5/81\nHeld 1 message in \"" + kBoxPath + "\"\n";
    c.expected_stderr = "save: file \"" + small + "/out\": no space left on device\n";
    // Message 1 was saved, so quit drops it from the mailbox. Message 2 must still be there in
    // full, as its failed save left no other copy.
    c.expected_files = {file(kBox, with_status(big, "O"))};
    harness::expect_case(c);
    // These files are on the mounted file system, outside the scratch directory, so they are read
    // here, before the unmount discards them. EXPECT lets the test carry on to the unmount when a
    // comparison fails; ASSERT would return and leave the file system mounted.
    EXPECT_EQ(harness::read_file(small + "/first"), kPath);
    // Whatever part of the big message did fit must have been cut off again.
    EXPECT_EQ(harness::read_file(small + "/out"), "");
    // The lazy unmount detaches the directory at once even if something still uses it. It has to
    // come before rmdir, which cannot remove a mount point.
    std::system(("umount -l " + small).c_str());
    ::rmdir(pattern);
}

// The append takes the file's lock, as delivery and quit do: while another
// program holds it, nothing is written and nothing is marked saved.
TEST(MailMessageCommands, SaveWaitsForTheLock) {
    // The lock is simply a file named after the target with .lock added; its being there is
    // enough, so an empty one stands for the other program. The `from 2` afterwards shows message
    // 2 without the saved mark.
    harness::ProgramCase c = with_file(with_file(quiet("locked", "save 2 out\nfrom 2\n",
                                                       "\"out\" is locked by another program; try again later\n" +
                                                           marked(kPathLine)),
                                                 "out", kOld),
                                       "out.lock", "");
    // Shortens the wait for a lock that nobody will release during this run.
    c.env.push_back("MAIL_LOCK_WAIT=100");
    c.expected_files = {file("out", kOld)};
    harness::expect_case(c);
}

// What save writes is a mailbox other programs read: Python's mailbox
// module finds every message with its body.
TEST(MailMessageCommands, SavedFileReadsInPython) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    // 28/494 is the sum of the five messages: 6/121, 5/81, 5/86, 6/116 and 6/90.
    harness::ProgramCase c = quiet("save all", "save * out\n", "\"out\" [New file] 28/494\n");
    // run_case is used here instead of expect_case because Python has to read the saved file after
    // mail has ended. The test must therefore compare the output and remove the directory itself.
    harness::RunResult r = harness::run_case(c);
    EXPECT_EQ(r.stdout_text, *c.expected_stdout);
    // The Python code stands in the shell's double quotes, so its own strings use single quotes; a
    // double quote inside would end the argument early.
    std::string check = "cd '" + r.directory +
                        "' && python3 -c \"import mailbox; m = mailbox.mbox('out'); "
                        "print([(x.get_from().split()[0], x['Subject'], x.get_payload()) for x in m])\" > python.out";
    // Fatal on purpose: if Python failed, comparing its output would say nothing about the saved
    // file.
    ASSERT_EQ(std::system(check.c_str()), 0);
    // Python prints the list with its strings quoted and escaped, so a line end in a body shows as
    // a backslash and an n, which takes a doubled backslash here.
    EXPECT_EQ(harness::read_file(r.directory + "/python.out"),
              "[('alice', 'Lunch plans', 'Shall we meet at noon?\\n'), ('a!b!c!user', 'uucp path', "
              "'routed far\\nand wide\\n'), ('b!user', 'Re: status report', 'All green.\\n'), "
              "('carol', 'A subject that runs on well past twenty-five characters', 'one\\ntwo\\nthree\\n'), "
              "('dave', 'last one', 'bye\\n')]\n");
    harness::remove_directory(r.directory);
}

// The "Message n:" headings and the separators go through the command, as tac shows by reversing
// them with the text, but the totals leave them out: messages 1 and 3 give 121 + 86 = 207 bytes.
// With `page` a form feed takes the place of the empty line, so the next heading follows it on the
// same line. In the last case `pipe 2` runs a command called 2 on the current message.
const harness::ProgramCase pipe_cases[] = {
    quiet("pipe every header line with totals", "ignore received\npipe 1 3 cat\n",
          "Pipe to: \"cat\"\nMessage  1:\n" + kAlice + "\nMessage  3:\n" + kBang + "\n\"cat\" 11/207\n"),
    quiet("the vertical bar", "| 4 tac\n",
          "Pipe to: \"tac\"\n\nthree\ntwo\none\n\nSubject: A subject that runs on well past twenty-five characters\n"
          "From carol Mon Dec 21 09:30:00 2026\nMessage  4:\n\"tac\" 6/116\n"),
    with(quiet("page separates with a form feed", "pipe 2 3 cat\n",
               "Pipe to: \"cat\"\nMessage  2:\n" + kPath + "\fMessage  3:\n" + kBang + "\f\"cat\" 10/167\n"),
         "page="),
    with(quiet("the cmd variable", "pipe\nfrom 2\n", "Pipe to: \"cat\"\nMessage  2:\n" + kPath + "\n\"cat\" 5/81\n" +
                                                    as_read(kPathLine)),
         "cmd=cat"),
    // The command's output comes after the line that names it.
    quiet("a command that does not read", "pipe 2 echo\n", "Pipe to: \"echo\"\n\n\"echo\" 5/81\n"),
    quiet("no command and no cmd", "pipe 2\n|\n", "Pipe to: \"2\"\n\"2\" 5/81\nvariable \"cmd\" not set\n"),
};

TEST(MailMessageCommands, Pipe) {
    // Copied by value because the table is const and the expected stderr is changed for the run.
    for (harness::ProgramCase c : pipe_cases) {
        c.expected_stderr = std::nullopt;   // the shell's word on a command it cannot find
        harness::expect_case(c);
    }
}

// Has no status line, so it loads as "1 message 1 new" wherever it is placed.
const std::string kOther = "From zed Wed Dec 23 07:00:00 2026\nSubject: elsewhere\n\nhi\n";

harness::ProgramCase folders(std::string name, std::string commands, std::string output) {
    return with_file(quiet(std::move(name), std::move(commands), std::move(output)), "other", kOther);
}

// Switching quits the loaded mailbox first, and the Held and Saved lines are the sign of that;
// they are missing where the target is the loaded mailbox or cannot be opened. After the switch
// back, message 1 is the former message 2. It counts as unread and has grown from 5/81 to 6/91,
// because quit added the 10 bytes of "Status: O" and its newline. An empty file is different from
// one that cannot be opened: the old mailbox is quit and the empty one replaces it, despite the
// error.
const harness::ProgramCase folder_cases[] = {
    quiet("folder # right after start-up", "folder #\n", "No previous file.\n"),
    quiet("folder %nobody", "folder %nobody\n", "No mail for nobody.\n"),
    folders("folder % of the loaded mailbox reloads nothing", "delete 1\nfolder %\nfolder\n=\n",
            "\"" + kBoxPath + "\": 5 messages 3 new 1 unread\n\"" + kBoxPath + "\": 5 messages 3 new 1 unread\n2\n"),
    // The first mailbox is quit (message 1 deleted, the rest held), then
    // # goes back to it.
    expecting_file(folders("switching quits the loaded mailbox", "delete 1\nfolder {DIR}/other\nfolder #\nfrom 1\n",
                           "Held 4 messages in \"" + kBoxPath + "\"\n\"{DIR}/other\": 1 message 1 new\n"
                           "Held 1 message in \"{DIR}/other\"\n\"" + kBoxPath + "\": 4 messages 4 unread\n" +
                           ">U  1 c!user             Mon Dec 21 09:10    6/91    uucp path\n"),
                   kBox, with_status(kPath, "O") + kBang + with_status(kCarol, "O") + with_status(kDave, "O")),
    // Quitting joe's mailbox moves message 1 (read) into MBOX.
    with_file(with_file(folders("%user and & (MBOX)", "folder %bob\nfolder &\n",
                                "Saved 1 message in \"{DIR}/mbox\"\nHeld 4 messages in \"" + kBoxPath + "\"\n"
                                "\"{DIR}/root/usr/mail/bob\": 1 message 1 new\n"
                                "Held 1 message in \"{DIR}/root/usr/mail/bob\"\n\"{DIR}/mbox\": 2 messages 1 new\n"),
                        "root/usr/mail/bob", kOther),
              "mbox", kOld),
    with_stderr(folders("a file that cannot be opened keeps the loaded mailbox", "folder nosuch\nfrom 2\n",
                        marked(kPathLine)),
                "folder: mail file \"nosuch\": no such file or directory\n"),
    with_stderr(with_file(quiet("an empty file is loaded with no messages", "folder empty\nfrom *\nfolder #\n",
                                "Saved 1 message in \"{DIR}/mbox\"\nHeld 4 messages in \"" + kBoxPath + "\"\n"
                                "No applicable messages from \"*\"\n\"" + kBoxPath + "\": 4 messages 4 unread\n"),
                          "empty", ""),
                "folder: mail file \"empty\": invalid format\n"),
    quiet("folder takes one word", "folder a b\nfile a b\n",
          "Extra arguments after \"folder\" command\nExtra arguments after \"file\" command\n"),
    quiet("folders without folder", "folders\n", "No value set for \"folder\" variable\n"),
    with(with(quiet("folders lists the folder directory", "folders\nset folder=/abs\nfolders\n", "{DIR}/letters\n/abs\n"),
              "folder=letters"),
         "LISTER=echo"),
};

TEST(MailMessageCommands, Folder) {
    harness::expect_cases(folder_cases);
}

// When quitting the loaded mailbox fails (here: no room for the rewrite,
// which grows the file), folder keeps it loaded with its changes, and the
// file is untouched.
TEST(MailMessageCommands, FailedQuitKeepsTheMailboxLoaded) {
    // `hold 1` is what makes the rewrite grow. Message 1 stays, and three new messages gain a
    // 10-byte status line, so 494 bytes become 524. Without it the 121 bytes of message 1 would
    // move to MBOX and the mailbox would shrink to 403. The P still shown for message 1 proves
    // that the change survived the failed quit.
    harness::ProgramCase c = folders("quit fails", "hold 1\nfolder {DIR}/other\nfrom *\n",
                                     ">P" + kAliceLine.substr(2) + kPathLine + kBangLine + kCarolLine + kDaveLine);
    c.env.push_back("MAIL_FAULT=reserve:fail");
    c.expected_stderr = std::nullopt;
    c.expected_files = {file(kBox, kFive)};
    harness::expect_case(c);
}

// Compared byte for byte, tabs included, so it has to change together with the text the program
// prints.
const char kHelp[] =
    "\t\tmail commands\ntype [msglist]\t\t\tprint messages\nnext\t\t\t\tgoto and type next messae\n"
    "edit [message]\t\t\tedit message\nfrom [msglist]\t\t\tprint header summary of messages\n"
    "delete [msglist]\t\tdelete messages\nsave [msglist] file\t\tsave messages by appending to \"file\"\n"
    "undelete [msglist]\t\tremove deletion mark from messages\nreply [msglist]\t\t\treply to messages\n"
    "preserve [msglist]\t\tprevent messages from going into MBOX\nmail [user ...]\t\t\tmail to specified users\n"
    "quit\t\t\t\tquit, updating MAILBOX and MBOX\nxit\t\t\t\tquit, no updates\n"
    "headers\t\t\t\tprint page of headers summary\n!command\t\t\tescape to shell with \"command\"\n"
    "cd [directory]\t\t\tchange current directory\nlist\t\t\t\tcomplete set of command names\n\n"
    "The shortest non-ambiguous abbreviation is allowed for commands\n"
    "[msglist] or [message] are optional specifiers for message by subject,\n"
    "author, number, or type.  When unspecified, the current message is assumed.\n";

// The order and the line breaks are part of the check. The names are not strictly alphabetical
// (file comes after folders), so sorting them here would break the case.
const char kList[] =
    "Commands are:\n"
    "!, =, ?, |, alias, alternates, copy, cd, chdir, Copy, delete, discard,\n"
    "dp, dt, edit, echo, exit, else, endif, from, followup, folder, folders,\n"
    "file, Followup, group, headers, help, hold, if, ignore, list, mail,\n"
    "mbox, next, print, preserve, pipe, Print, quit, reply, respond, Reply,\n"
    "Respond, save, set, shell, size, source, savepart, Save, type, top,\n"
    "touch, Type, undelete, unset, visual, version, write, xit, z\n";

// File names follow the current directory: x lands in sub, while y is written after the bare `cd`
// has gone back to HOME. The fake shell prints its own name and its number of arguments, so 0
// shows that mail passes none; it needs mode 0755 to be run at all.
const harness::ProgramCase info_cases[] = {
    quiet("=", "=\n", "2\n"),
    quiet("help and ?", "help\n?\n", std::string(kHelp) + kHelp),
    quiet("version", "version\n", "mail version 3.1 89.07.20\n"),
    quiet("list", "list\n", kList),
    expecting_file(with_file(quiet("cd, and cd alone goes HOME", "cd sub\nsave 1 x\ncd\ncopy 1 y\n",
                                   "\"x\" [New file] 6/121\n\"y\" [New file] 6/121\n"),
                             "sub/.exists", ""),
                   "sub/x", kAlice),
    with_stderr(quiet("cd errors", "cd a b\ncd nosuch\n", "cd: too many arguments\n"),
                "cd: dir: no such file or directory\n"),
    with(with_file(quiet("shell runs SHELL with only its name", "shell\n", "shell {DIR}/fake with 0 words\n"), "fake",
                   "#!/bin/sh\necho \"shell $0 with $# words\"\n", 0755),
         "SHELL={DIR}/fake"),
};

TEST(MailMessageCommands, Informational) { harness::expect_cases(info_cases); }

} // namespace
