// Composing a message from standard input.
#include "mail/compose.h"

#include <cstdlib>
#include <cstring>

#include "mail/address_list.h"
#include "mail/interrupts.h"
#include "mail/program_state.h"
#include "mail/text_lines.h"
#include "mail/tilde_escapes.h"
#include "mail/variables.h"
#include "runtime/file_locks.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

// Collects a message body in a temporary file while lines arrive on standard input. compose
// creates the file, may ask for a subject, and lets read_message append lines or run escapes.
// Normal completion and an interrupt both leave the stream open for the caller, while abandoning
// closes it. The stream and its name are shared state with separate lifetimes: the stream can be
// released alone and later reopened by name.
std::FILE *file = nullptr;
// Owned here and released with std::free.
char *file_name = nullptr;

bool create_composition_file() {
    int handle = rt::create_temporary(nullptr, scratch_prefix(), &file_name);
    if (handle < 0)
        return false;
    // Registered before fdopen, so the name is already remembered if that step fails. The name
    // stays set for the error report, after which compose forgets it.
    remember_temporary(file_name);
    file = rt::fdopen(handle, "w+");
    if (file == nullptr)
        rt::close(handle);
    return file != nullptr;
}

void forget_composition_file() {
    // The name must be handed over before it is freed. Setting it to null afterwards makes a
    // repeated call harmless.
    if (file_name != nullptr)
        forget_temporary(file_name);
    std::free(file_name);
    file_name = nullptr;
}

void report_file_failure() {
    rt::perrorf("temporary file \"%s\"", file_name != nullptr ? file_name : program.scratch_name);
}

// One line from standard input without its newline; false at the end of
// input or after an interrupt.
bool read_answer(std::string &answer) {
    if (!read_text_line(stdin, answer))
        return false;
    if (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return true;
}

void ask_subject() {
    std::fputs("Subject: ", stdout);
    std::fflush(stdout);
    std::string answer;
    // An empty answer leaves the subject unset or as it was.
    if (read_answer(answer) && !answer.empty())
        outgoing().subject = answer;
}

void ask_cc() {
    std::fputs("Cc: ", stdout);
    std::fflush(stdout);
    std::string answer;
    if (read_answer(answer))
        add_addresses(outgoing().cc, answer, address_origin::typed);
}

// The text is kept as typed; delivery into a mailbox escapes a line that
// begins "From ", and the mail transport gets it intact.
void append_body_line(const std::string &line) {
    std::fseek(file, 0, SEEK_END);
    std::fwrite(line.data(), 1, line.size(), file);
}

// How input ended: ~q saves the text, ~x does not, an interrupt leaves
// saving it to the sending side; termination or hang-up saves it and ends
// the program.
enum class input_end { complete, interrupted, abandoned_saved, abandoned, signalled };

// While composing, termination and hang-up (a dropped connection) are
// noted: the letter typed so far goes to DEAD before the program ends with
// the signal, as users of other mail readers expect.  A terminal that was
// hung up ends the input before its signal comes: the same.
struct ending_signals_noted {
    bool hung_up = false;
    ending_signals_noted() { rt::note_ending_signals(); }
    ~ending_signals_noted() {
        if (rt::noted_ending_signal() != 0 || hung_up)
            write_message(string_value(VAR_DEAD));
        rt::stop_noting_ending_signals();   // ends the program when a signal came
        if (hung_up)
            leave_program(1);
    }
    ending_signals_noted(const ending_signals_noted &) = delete;
    ending_signals_noted &operator=(const ending_signals_noted &) = delete;
};

// The first character of `escape`, which ~: may change; none when empty.
char escape_character() {
    const char *escape = string_value(VAR_ESCAPE);
    return escape != nullptr ? escape[0] : '\0';
}

// Reads lines until the message ends; every escape acts at once.
input_end read_message(bool interactive, bool &hung_up) {
    std::string line;
    for (;;) {
        bool got = read_text_line(stdin, line);
        if (rt::noted_ending_signal() != 0) {
            if (got)
                append_body_line(line);
            return input_end::signalled;
        }
        if (interrupt_pending())
            return input_end::interrupted;
        if (!got && interactive && rt::terminal_hung_up(0)) {
            hung_up = true;
            return input_end::signalled;
        }
        if (!got) {
            std::clearerr(stdin);
            if (is_on(VAR_IGNOREEOF) && interactive)
                continue;
            return input_end::complete;
        }
        if (char escape = escape_character(); escape != '\0' && line[0] == escape) {
            switch (run_escape(line.substr(1))) {
            case ESCAPE_ABANDON_SAVING:
                return input_end::abandoned_saved;
            case ESCAPE_ABANDON:
                return input_end::abandoned;
            case ESCAPE_END_OF_INPUT:
                return input_end::complete;
            default:
                break;
            }
            if (interrupt_pending())
                return input_end::interrupted;
        } else if (is_on(VAR_DOT) && line == ".\n") {
            return input_end::complete;
        } else {
            append_body_line(line);
        }
        reset_interrupt_count();
    }
}

} // namespace

std::FILE *composition_file() { return file; }
const char *composition_file_name() { return file_name; }

std::string composed_text() {
    std::string text;
    if (file == nullptr)
        return text;
    std::fflush(file);
    // Reading starts from the beginning, and the seek to the end afterwards puts later writes back
    // behind the text.
    std::fseek(file, 0, SEEK_SET);
    char buffer[8192];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fseek(file, 0, SEEK_END);
    return text;
}

void release_composition_stream() {
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
}

void close_composition_file() {
    release_composition_stream();
    forget_composition_file();
}

bool reopen_composition_file() {
    // Neither this mode nor "r+" below truncates, so the existing text survives, unlike with the
    // "w+" used at creation.
    int handle = rt::open(file_name, rt::OPEN_READ_WRITE);
    file = handle >= 0 ? rt::fdopen(handle, "r+") : nullptr;
    if (file == nullptr) {
        if (handle >= 0)
            rt::close(handle);
        // Reported before the name is forgotten, since the message uses it.
        rt::perrorf("re-reading temporary file \"%s\"", file_name);
        forget_composition_file();
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    return true;
}

int compose(const char *subject) {
    bool interactive = rt::isatty(0) == 1;
    close_composition_file();
    if (!create_composition_file()) {
        report_file_failure();
        forget_composition_file();
        return 1;
    }
    ending_signals_noted noted;
    enter_resume_point();
    reset_interrupt_count();
    if (subject != nullptr)
        outgoing().subject = subject;
    else if (interactive && is_on(VAR_ASKSUB))
        ask_subject();
    long start = std::ftell(file);
    input_end end = rt::noted_ending_signal() != 0 ? input_end::signalled
                    : interrupt_pending()          ? input_end::interrupted
                                                   : read_message(interactive, noted.hung_up);
    if (end == input_end::signalled) {
        leave_resume_point();
        return 1;   // `noted` saves the letter and ends the program
    }
    if (end == input_end::interrupted) {
        // The second interrupt kills the letter; the sending side saves it.
        clear_interrupt();
        leave_resume_point();
        return 1;
    }
    if (end != input_end::complete) {
        if (end == input_end::abandoned_saved)
            write_message(string_value(VAR_DEAD));
        close_composition_file();
        leave_resume_point();
        return 1;
    }
    if (is_on(VAR_ASKCC) && interactive)
        ask_cc();
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) <= start)
        std::fputs("Null message body; hope that's OK.\n", stdout);
    if (std::fflush(file) != 0 || std::ferror(file)) {
        report_file_failure();
        close_composition_file();
        leave_resume_point();
        return 1;
    }
    leave_resume_point();
    return 0;
}

} // namespace mail
