// mail's command line, start-up sequence, variables, start-up files, and the
// commands that manage variables, aliases and name lists.
#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

#include "mail/tests/mail_fixture.h"

namespace {

using namespace mail_test;

// Expected on standard error after the line that names the complaint. The case tables below are
// built at start-up in the order they are defined, so this string must stay above them: a table
// placed earlier would read it before it is constructed.
const std::string kUsage = "Usage:\tmail [-deHinN] [-f [filename]] [-u user]\n"
                           " OR\tmail [-dFinU] [-h number] [-r address] [-s subject] user ...\n";

// Replaces the arguments of the case rather than adding to them. These helpers take the case by
// value and return it, so that they can be nested inside a table.
harness::ProgramCase with_args(harness::ProgramCase c, std::vector<std::string> args) {
    c.args = std::move(args);
    return c;
}

// Sets all three results at once. Without `out`, standard output must be empty, which is stricter
// than leaving it unchecked. It also serves the "-e with mail" case, whose status is 0.
harness::ProgramCase fails(harness::ProgramCase c, std::string errors, int status, std::string out = "") {
    c.expected_stderr = std::move(errors);
    c.expected_stdout = std::move(out);
    c.expected_status = status;
    return c;
}

// Reading joe's one-message mailbox without the banner or header page;
// `input` runs, then the prompt-free end.
harness::ProgramCase commands(std::string name, std::string input, std::string output, int status = 0) {
    // `input` must be empty or end with a newline, or "exit" would be joined to its last command.
    harness::ProgramCase c = reading(std::move(name), input + "exit\n", kNew);
    c.env.push_back("quiet=");
    // An empty prompt keeps prompts out of the expected output, which then holds only what the
    // commands print.
    c.env.push_back("prompt=");
    c.args = {"-N"};
    c.expected_stdout = std::move(output);
    c.expected_status = status;
    return c;
}

// Status 2 goes with a usage error and 1 with having no mail; -e tells the two mailbox states
// apart by status alone and prints nothing. Letters of one word are taken in turn: in "-dNq" the d
// and N are accepted and the complaint names only "-q".
const harness::ProgramCase option_cases[] = {
    fails(with_args(reading("unknown option", "", kNew), {"-x"}), "Unknown option \"-x\"\n" + kUsage, 2),
    fails(with_args(reading("unknown after good ones", "", kNew), {"-dNq"}), "Unknown option \"-q\"\n" + kUsage, 2),
    fails(with_args(reading("-s without subject", "", kNew), {"-s"}), "Missing subject after \"-s\"\n" + kUsage, 2),
    fails(with_args(reading("-u without user", "", kNew), {"-u"}), "Missing user after \"-u\"\n" + kUsage, 2),
    fails(with_args(reading("-h without number", "", kNew), {"-h"}),
          "Missing number of hops after \"-h\"\n" + kUsage, 2),
    fails(with_args(reading("-r without address", "", kNew), {"-r"}), "Missing address after \"-r\"\n" + kUsage, 2),
    fails(with_args(reading("reading-only option while sending", "", kNew), {"-e", "bob"}),
          "Options applying only to interactive use were given.\n" + kUsage, 2),
    fails(with_args(reading("-H while sending", "", kNew), {"-H", "bob"}),
          "Options applying only to interactive use were given.\n" + kUsage, 2),
    fails(reading("no mailbox", "", ""), "", 1, "No mail for joe.\n"),
    fails(reading("empty mailbox", "", "not a message\n"), "", 1, "No mail for joe.\n"),
    fails(with_args(reading("-e without mail", "", ""), {"-e"}), "", 1),
    fails(with_args(reading("-e with mail", "", kNew), {"-e"}), "", 0),
    // -u reads that user's system mailbox and never rewrites it.
    fails(with_args(reading("-u user without mail", "", kNew), {"-u", "ann"}), "", 1, "No mail for ann.\n"),
    // The word after -f is the file whatever it looks like; -s's subject
    // is the next whole word while the rest of the first word goes on.
    fails(with_args(reading("-f takes the next word", "", kNew), {"-f", "-x"}), "", 1, "No mail for joe.\n"),
    fails(with_args(reading("-sN takes the next word as subject", "", kNew), {"-sx", "subject"}),
          "Unknown option \"-x\"\n" + kUsage, 2),
    fails(with_args(reading("a lone dash is skipped", "", ""), {"-", "-e"}), "", 1),
};

TEST(MailStartup, Options) { harness::expect_cases(option_cases); }

// With ROOTDIR unset mail reads the host's mailboxes: $MAIL is the user's
// own; another user's is in the host's spool, never $MAIL.
TEST(MailStartup, MailVariableWithoutRootdir) {
    harness::ProgramCase own = reading("$MAIL is the system mailbox", "", kNew);
    // The environment is replaced, not extended, so that the case carries no ROOTDIR whatever
    // `reading` put there. MAIL names the one file created on the next line.
    own.env = {"LOGNAME=joe", "MAIL={DIR}/inbox", "quiet="};
    own.files = {file("inbox", kNew)};
    own.args = {"-H"};
    own.expected_stdout = ">N  1 alice              Mon Dec 21 10:00    5/62    lunch\n";
    harness::ProgramCase other = own;
    other.name = "$MAIL is not another user's";
    // This case looks into the real spool of the host, so the user must be one that has no mailbox
    // there.
    other.args = {"-u", "mt25nobody", "-H"};
    other.expected_stdout = "No mail for mt25nobody.\n";
    other.expected_status = 1;
    // Copied from `own`, not from `other`, so $MAIL still points at a mailbox with a message. Only
    // ROOTDIR is added, and finding no mail shows that $MAIL was passed over.
    harness::ProgramCase rooted = own;
    rooted.name = "with ROOTDIR set $MAIL counts for nothing";
    rooted.env.push_back("ROOTDIR={DIR}/root");
    rooted.expected_stdout = "No mail for joe.\n";
    rooted.expected_status = 1;
    harness::expect_cases(std::vector<harness::ProgramCase>{own, other, rooted});
}

harness::ProgramCase without_login() {
    harness::ProgramCase c = reading("no LOGNAME", "", kNew);
    // Leaves out LOGNAME but keeps ROOTDIR.
    c.env = {"ROOTDIR={DIR}/root"};
    return fails(c, "mail: you must set \"LOGNAME\" to use mail\n", 1);
}

harness::ProgramCase as_rmail(std::string argv0, std::string errors) {
    // The case name is made from argv0 before the next line moves it away; the other way round the
    // name would lose it.
    harness::ProgramCase c = reading("started as " + argv0, "", kNew);
    c.argv0 = std::move(argv0);
    return fails(c, std::move(errors), 1);
}

// The program name in the message is the last part of argv0 without ".exe" and with its capitals
// kept: "/usr/bin/Rmail.exe" complains as "Rmail".
const harness::ProgramCase invocation_cases[] = {
    without_login(),
    as_rmail("rmail", "rmail: no interactive rmail use\n"),
    as_rmail("/usr/bin/Rmail.exe", "Rmail: no interactive rmail use\n"),
};

TEST(MailStartup, Invocation) { harness::expect_cases(invocation_cases); }

// `set` with no argument walks the 32 chains: this is their order.
const char *const kChainOrder[] = {
    "allnet", "screen", "prompt", "showto", "metoo", "ignore", "keep", "askcc", "autoprint", "hold", "dot",
    "debug", "EDITOR", "quiet", "onehop", "header", "asksub", "HOME", "crt", "sendmail", "DEAD", "toplines",
    "save", "PAGER", "Sign", "sign", "escape", "LISTER", "outfolder", "keepsave", "VISUAL", "cmd", "MBOX",
    "conv", "bang", "append", "SHELL", "MAILRC", "folder", "page", "ignoreeof", "sendwait", "record"};

// The listing of the defaults (with quiet on, header off by -N and prompt
// empty, as the cases run), changed by `changes`: a name with its line, or with "" to drop it.
std::string listing(std::map<std::string, std::string> changes = {}) {
    // A flag is listed by its name alone, a number bare and a string in quotes. Variables that are
    // empty or 0 are not listed, which is why prompt is missing here although the cases set it.
    // The harness fills in {DIR}.
    std::map<std::string, std::string> shown = {
        {"screen", "screen=20"},   {"EDITOR", "EDITOR=\"ed\""},         {"quiet", "quiet"},
        {"asksub", "asksub"},                 {"HOME", "HOME=\"{DIR}\""},
        {"DEAD", "DEAD=\"{DIR}/dead.letter\""}, {"toplines", "toplines=5"}, {"save", "save"},
        {"PAGER", "PAGER=\"pg\""},  {"escape", "escape=\"~\""},          {"LISTER", "LISTER=\"ls\""},
        {"VISUAL", "VISUAL=\"vi\""}, {"MBOX", "MBOX=\"{DIR}/mbox\""},      {"SHELL", "SHELL=\"sh\""},
        {"MAILRC", "MAILRC=\"{DIR}/mail.rc\""}};
    // Adds a line or replaces the default one. A name with an empty line stays in the map and is
    // passed over below.
    for (auto &[name, line] : changes)
        shown[name] = line;
    // The order comes from kChainOrder, not from the map, which sorts by name. A name missing from
    // kChainOrder drops out of the expected text without notice, so a new variable must be entered
    // there too.
    std::string text;
    for (const char *name : kChainOrder)
        if (auto found = shown.find(name); found != shown.end() && !found->second.empty())
            text += found->second + "\n";
    return text;
}

// Adds a setting to those already there, unlike with_args, so calls can be nested: the
// "environment screen wins" case carries both LINES=30 and screen=7.
harness::ProgramCase with_env(harness::ProgramCase c, std::string setting) {
    c.env.push_back(std::move(setting));
    return c;
}

// LINES=30 gives screen=25, five lines less, unless screen itself is in the environment. Numbers
// may be hexadecimal: crt=0x10 is listed as 16. A wrong name does not stop the rest of a `set`, so
// hold is still set after "nosuch". In echo, \c only drops the final newline: "a\cb c" still
// writes "ab c". The NUL from \0 is built with std::string(1, '\0') because a literal converted to
// a string would end there.
const harness::ProgramCase variable_cases[] = {
    commands("defaults", "set\n", listing()),
    with_env(commands("LINES sets screen", "set\n", listing({{"screen", "screen=25"}})), "LINES=30"),
    with_env(with_env(commands("environment screen wins", "set\n", listing({{"screen", "screen=7"}})), "LINES=30"),
             "screen=7"),
    commands("set several at once", "set crt=20 append\nset hold crt=0x10\nset\n",
             listing({{"crt", "crt=16"}, {"hold", "hold"}, {"append", "append"}})),
    commands("quoted value with blanks", "set sign=\"a b\" keep\nset Sign=\"open to the end\nset\n",
             listing({{"sign", "sign=\"a b\""}, {"keep", "keep"}, {"Sign", "Sign=\"open to the end\""}})),
    commands("bare string name is empty, bare number is 0", "set folder=x crt=3\nset folder crt\nset\n",
             listing()),
    commands("read-only HOME", "set HOME=x\n", "set: \"HOME\" is a read only variable\n"),
    commands("unknown variable", "set nosuch=1 hold\nunset nosuch\nunset\nset\n",
             "set: \"nosuch\" is not a variable\nunset: \"nosuch\" is not a variable\n"
             "Usage: unset variable ...\n" +
                 listing({{"hold", "hold"}})),
    commands("unset every kind", "unset screen quiet EDITOR\nset\n",
             listing({{"screen", ""}, {"quiet", ""}, {"EDITOR", ""}})),
    commands("echo escapes", "echo a\\tb c\\c\necho \\101\\0 x\\\\y \\q\necho\necho a\\cb c\n",
             std::string("a\tb c") + "A" + std::string(1, '\0') + " x\\y q\n\nab c"),
};

TEST(MailStartup, Variables) { harness::expect_cases(variable_cases); }

// Each word has a blank in front, so the result can directly follow a command name: names(2, "h")
// gives " h1 h2".
std::string names(int count, const char *stem) {
    std::string words;
    for (int i = 1; i <= count; ++i)
        words += " " + std::string(stem) + std::to_string(i);
    return words;
}

// The same words as names() makes, one to a line as the listing shows them; the two must number
// alike.
std::string lines(int count, const char *stem) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::string(stem) + std::to_string(i) + "\n";
    return text;
}

// A second definition of a name does not replace the first: both are listed, the newer on top.
// Aliases "b" and "a" come out as a, b whatever order they were made in. `ignore` and `discard`
// fill one list, apart from that of `alternates`. The 40th name is refused by name and the 39
// before it stay.
const harness::ProgramCase alias_cases[] = {
    commands("newest definition first", "alias team ann bob\ngroup team cy\nalias team\nal\n",
             "team\tcy\nteam\tann bob\nteam\tcy\nteam\tann bob\n"),
    commands("chains in order", "alias b x\nalias a y z\nalias\n", "a\ty z\nb\tx\n"),
    commands("alternates and ignore lists", "alternates jo joey\nignore Received\ndiscard x-mailer\nalt\nig\n",
             "jo\njoey\nReceived\nx-mailer\n"),
    commands("a list holds 39 names", "ignore" + names(39, "h") + "\nignore one-more\nignore\n",
             "ignore: no room for \"one-more\"\n" + lines(39, "h")),
};

TEST(MailStartup, AliasesAndNameLists) { harness::expect_cases(alias_cases); }

harness::ProgramCase startup_file(std::string name, std::string system_rc, std::string personal_rc,
                                  std::string output) {
    // The only command typed is "exit", so the expected output comes from the start-up files
    // alone.
    harness::ProgramCase c = commands(std::move(name), "", std::move(output));
    // An empty text means that the file is not created at all, not that it is created empty.
    if (!system_rc.empty())
        c.files.push_back(file("root/etc/mailx.rc", std::move(system_rc)));
    // {DIR}/mail.rc is the default value of MAILRC, as listing() shows.
    if (!personal_rc.empty())
        c.files.push_back(file("mail.rc", std::move(personal_rc)));
    return c;
}

// "$crt" comes out as written, so echo does not replace variables. In the error case each file
// stops at its own bad command, yet the personal file is still read after the system one fails. An
// `if` left open ends with its file: "echo still" runs in the next one, and the lone `endif` there
// prints nothing.
const harness::ProgramCase startup_file_cases[] = {
    startup_file("both files, system first", "echo system\nset crt=5\n", "echo personal $crt\n",
                 "system\npersonal $crt\n"),
    startup_file("an error skips the rest of that file only", "echo one\n!ls\necho skipped\n",
                 "mail joe\necho skipped too\n",
                 "one\nCommand \"!\" is illegal in file.\nCommand \"mail\": may not execute while sending\n"),
    startup_file("if s is skipped while reading", "if s\necho sending\nelse\necho reading\nendif\n", "",
                 "reading\n"),
    startup_file("if left open at the end of a file", "if r\necho in\n", "echo still\nendif\necho out\n",
                 "in\nEOF inside \"if\" statement\nstill\nout\n"),
    startup_file("comments and empty lines", "# comment\n\n  \necho after\n", "", "after\n"),
};

TEST(MailStartup, StartupFiles) {
    harness::expect_cases(startup_file_cases);
    // -n skips the system file; MAILRC names the personal one.
    harness::ProgramCase c = startup_file("-n and MAILRC", "echo system\n", "echo default\n", "other\n");
    // Added after the -N that commands() set, which must stay.
    c.args.push_back("-n");
    c.env.push_back("MAILRC={DIR}/other.rc");
    c.files.push_back(file("other.rc", "echo other\n"));
    harness::expect_case(c);
}

} // namespace
