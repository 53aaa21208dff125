// The program's entry: the program name, the start-up sequence, the options,
// the start-up files, and the choice of reading or sending mode.
#include "mail/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/interpreter.h"
#include "mail/interrupts.h"
#include "mail/login_name.h"
#include "mail/mailbox.h"
#include "mail/program_state.h"
#include "mail/sending.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/rootdir.h"
#include "runtime/standard_options.h"
#include "runtime/startup.h"

namespace mail {

namespace {

const char USAGE[] = "Usage:\tmail [-deHinN] [-f [filename]] [-u user]\n"
                     " OR\tmail [-dFinU] [-h number] [-r address] [-s subject] user ...\n";

// What the options leave for the start-up after them.
struct options {
    int first_operand = 1;
    int reading_only = 0;        // options that apply only to reading mode
    bool file_option = false;    // -f given
    const char *file = nullptr;  // -f's file
    const char *user = nullptr;  // -u's user
};

int usage_error() {
    std::fputs(USAGE, stderr);
    return 2;
}

void take_program_name(const char *argument0) {
    // Static because program.name and rt::program_name keep pointers into it after this function
    // returns.
    static std::string name;
    name = rt::base_name(argument0 ? argument0 : "mail");
    // Cuts the name at its first dot, so mail.exe becomes mail; without a dot, find gives npos and
    // substr keeps the whole name.
    name = name.substr(0, name.find('.'));
    program.name = name.c_str();
    rt::program_name = program.name;
    // The first letter alone decides this, and reading_mode then refuses to start. For an empty
    // name, name[0] is the null character and matches neither letter.
    program.rmail = name[0] == 'r' || name[0] == 'R';
}

// The option letters that take the next word, and their messages.
const char *missing_argument_text(char letter) {
    switch (letter) {
    case 'h': return "Missing number of hops after \"-h\"\n";
    case 'r': return "Missing address after \"-r\"\n";
    case 's': return "Missing subject after \"-s\"\n";
    case 'u': return "Missing user after \"-u\"\n";
    }
    return nullptr;
}

// One option letter; `next` is the index of the next unused word.  0 to go
// on, else the exit status.
int take_option(char letter, int argc, char **argv, int &next, options &o) {
    if (const char *missing = missing_argument_text(letter)) {
        if (next >= argc) {
            std::fputs(missing, stderr);
            return usage_error();
        }
        // The index is shared with take_options, so letters in one word take successive words: -su
        // hi ann makes hi the subject and ann the user.
        const char *word = argv[next++];
        if (letter == 's')
            program.subject = word;
        if (letter == 'u') {
            o.user = word;
            program.update = false;
            ++o.reading_only;
        }
        return 0;
    }
    switch (letter) {
    case 'd': set_variable("debug", nullptr); return 0;
    case 'e': program.exists_test = true; ++o.reading_only; return 0;
    case 'f':
        program.update = false;
        o.file_option = true;
        ++o.reading_only;
        // The file name is optional: at the end of the command line it stays null and reading_mode
        // falls back to MBOX. A following word is taken even if it starts with a dash.
        if (next < argc)
            o.file = argv[next++];
        return 0;
    case 'F': return 0;
    case 'H': program.headers_only = true; ++o.reading_only; return 0;
    case 'i': program.ignore_interrupts = true; return 0;
    case 'n': program.no_system_startup = true; return 0;
    case 'N': unset_variable("header"); ++o.reading_only; return 0;
    case 'U': program.convert_addresses = true; return 0;
    }
    std::fprintf(stderr, "Unknown option \"-%c\"\n", letter);
    return usage_error();
}

int take_options(int argc, char **argv, options &o) {
    int next = 1;
    // Stops at the first word without a leading dash, where the recipients begin. Words taken as
    // option arguments are already behind the index, and a lone dash is passed over.
    while (next < argc && argv[next][0] == '-') {
        const char *word = argv[next++];
        for (const char *letter = word + 1; *letter; ++letter)
            if (int status = take_option(*letter, argc, argv, next, o))
                return status;
    }
    o.first_operand = next;
    return 0;
}

// HOME, '/' unless HOME already ends in a separator, then `file`.
std::string in_home(const char *file, bool backslash_counts) {
    // HOME must not be null here, as a std::string can't be built from null; prepare gives it an
    // empty text first. /home/ann and mbox make /home/ann/mbox, and an empty HOME makes /mbox.
    std::string path = string_value(VAR_HOME);
    char last = path.empty() ? '\0' : path.back();
    if (!(last == '/' || (backslash_counts && last == '\\')))
        path += '/';
    return path + file;
}

// LINES minus 5; without LINES, the height of the terminal that standard
// output is, as LINES would give it; else 20.
long screen_default() {
    if (const char *lines = rt::getenv("LINES"))
        return std::strtol(lines, nullptr, 10) - 5;
    int rows = rt::screen_rows(1);
    return rows > 0 ? rows - 5 : 20;
}

// Start-up steps before the options: scratch name, variables, defaults.
int prepare() {
    program.scratch_name = rt::tempnam(nullptr, scratch_prefix());
    if (program.scratch_name == nullptr) {
        rt::perrorf("error in tempnam()");
        return 1;
    }
    create_variables();
    set_variable("screen", std::to_string(screen_default()).c_str());
    import_environment();
    if (string_value(VAR_HOME) == nullptr)
        set_variable("HOME", "", true);
    if (string_value(VAR_DEAD) == nullptr)
        set_variable("DEAD", in_home("dead.letter", true).c_str());
    if (string_value(VAR_MBOX) == nullptr)
        set_variable("MBOX", in_home("mbox", true).c_str());
    return 0;
}

void run_startup_files() {
    if (!program.no_system_startup)
        source_file(rt::map_root_path("/etc/mailx.rc"));
    leave_if_interrupted();
    // Tested after the system file has run, so a MAILRC set there is kept.
    if (string_value(VAR_MAILRC) == nullptr)
        set_variable("MAILRC", in_home("mail.rc", false).c_str(), true);
    source_file(string_value(VAR_MAILRC));
    leave_if_interrupted();
}

int reading_mode(const options &o) {
    if (program.rmail) {
        std::fprintf(stderr, "%s: no interactive rmail use\n", program.name);
        return 1;
    }
    const char *user = o.user ? o.user : login_name();
    // With both -f and -u, the file of -f is opened, though the user name still goes to read_mode.
    std::string file = o.file_option ? (o.file ? o.file : string_value(VAR_MBOX)) : system_mailbox(user);
    return read_mode(file.c_str(), user);
}

int sending_mode(char **recipients, const options &o) {
    // The options -e, -f, -H, -N and -u each raise this count, so mail -H joe ends here with
    // status 2.
    if (o.reading_only > 0) {
        std::fputs("Options applying only to interactive use were given.\n", stderr);
        return usage_error();
    }
    return send_to(recipients, program.subject);
}

} // namespace

int run_mail(int argc, char **argv) {
    if (int status = rt::answer_standard_option(argc, argv, "mail", USAGE); status >= 0) return status;
    take_program_name(argc > 0 ? argv[0] : nullptr);
    if (int status = prepare())
        leave_program(status);
    options o;
    if (int status = take_options(argc, argv, o))
        leave_program(status);
    install_interrupt_handler();
    // A file that grows past the host's size limit makes the write fail, so
    // the append is cut back as on a full disk, instead of ending the program.
    rt::fail_oversized_writes();
    bool sending = o.first_operand < argc;
    set_mode(sending ? 's' : 'r');
    run_startup_files();
    int status = sending ? sending_mode(argv + o.first_operand, o) : reading_mode(o);
    leave_program(status);
}

} // namespace mail
