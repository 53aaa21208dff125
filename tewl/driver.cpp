// The program driver: options, start-up, BEGIN, the record loop, END.
#include "tewl/driver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/standard_options.h"

// Turns a command line into a finished run. tewl_main reads the options, installs the hooks,
// creates the symbols, fills ARGV, parses, then hands over to run_program, which does not return.
// BEGIN, main and END passes all call runpacts on the same program_tree; the global phase tells
// them apart. Input files are opened lazily: next_input_file walks ARGV through a hook, applying
// assignments as it meets them. An exit in the program arrives as a thrown program_exit, and
// finish runs END and closes the streams.
int exit_status;

namespace {

const char usage_text[] =
    "Usage: tewl [-f programfile] [-Fc] [program] [var=value ...] [file ...]\n";

// Starts at 1 because ARGV[0] holds the program name. It advances before an element is examined,
// so no element is taken twice.
int32_t next_argument = 1;    // the next ARGV element to examine
// Once set, running out of operands means end of input; until then it means standard input is
// still to be read.
bool file_operand_seen;
std::vector<const char *> early_assignments;   // the -v var=value texts, in order

[[noreturn]] void usage_error() {
    std::fputs(usage_text, stderr);
    rt::exit(1);
}

// -v var=value: the assignment is the rest of the argument or the next one;
// returns the index of the argument after it.
int take_assignment(int argc, char **argv, int at, const char *rest) {
    const char *text = rest;
    if (!*text) {
        if (at >= argc) {
            std::fputs("Missing variable assignment\n", stderr);
            rt::exit(1);
        }
        text = argv[at++];
    }
    // run_program searches these texts for '=' again and uses the result unchecked, so a text
    // without one must not get into the list.
    if (!std::strchr(text, '=')) {
        std::fprintf(stderr, "Invalid variable assignment \"%s\"\n", text);
        rt::exit(1);
    }
    early_assignments.push_back(text);
    return at;
}

// Reads the options; returns the index of the first operand.
int read_options(int argc, char **argv, const char **fs_text) {
    int at = 1;
    bool have_scripts = false;
    // A lone "-" has no second character, so it ends the options and stays an operand, which
    // open_operand reads as standard input.
    while (at < argc && argv[at][0] == '-' && argv[at][1]) {
        const char *option = argv[at++];
        if (std::strcmp(option, "--") == 0)
            break;
        // Letters may share one argument. F and v use up the rest of it and leave this loop, while
        // f takes the next whole argument and the loop goes on: "-ff a b" adds scripts a and b.
        for (const char *letter = option + 1; *letter; ++letter) {
            if (*letter == 'F') {
                *fs_text = letter + 1;
                break;
            }
            if (*letter == 'v') {
                at = take_assignment(argc, argv, at, letter + 1);
                break;
            }
            if (*letter != 'f') {
                std::fprintf(stderr, "Unknown option \"-%s\"\n", letter);
                usage_error();
            }
            if (at >= argc) {
                std::fputs("Missing script file\n", stderr);
                rt::exit(1);
            }
            add_script_file(argv[at++]);
            have_scripts = true;
        }
    }
    if (!have_scripts) {
        if (at >= argc)
            usage_error();
        set_program_text(argv[at++]);
    }
    return at;
}

// A variable already holding an integer is overwritten in place with its flags untouched; any
// other goes through assigncell, with scratch_int as the source.
void set_integer(cell *variable, int32_t value) {
    if (variable->flags & V_INT) {
        variable->value.ival = value;
        return;
    }
    scratch_int->value.ival = value;
    assigncell(variable, scratch_int);
}

// For `tewl -F: prog a b`, argc is 5 and first_operand 3, so count is 3: ARGV[0] is the program
// name, ARGV[1] is a, ARGV[2] is b.
void fill_argv(int argc, char **argv, int first_operand, const char *program_name) {
    int count = argc - first_operand + 1;
    set_integer(var_ARGC, count);
    for (int i = 0; i < count; ++i) {
        const char *text = i == 0 ? program_name : argv[first_operand + i - 1];
        cell *element = element_reference(var_ARGV, make_int(i), ELEMENT_REFERENCE);
        assigncell(element, make_string(text, static_cast<uint32_t>(std::strlen(text)), S_CLASSIFY));
    }
}

// Lower layers may not call up into the interpreter, so they reach it through these pointers.
// tewl_main sets them before it creates any symbol.
void install_interpreter_services() {
    evaluate_node = exprreduce;
    record_separator_changed = select_record_reader;
    field_separator_changed = select_field_splitter;
    variable_became_array = parameters_become_array;
    next_input_hook = next_input_file;
    input_error_hook = report_input_error;
}

// Repeats the lookup until it finds nothing or a symbol of another kind, so a keyword entered more
// than once goes completely and other symbols stay. Runs only after parsing.
void remove_keywords() {
    for (const keyword_entry &keyword : keyword_table)
        while (cell *symbol = symlookup(keyword.name, true)) {
            if (symbol->kind != KEYWORD)
                break;
            remove_symbol(symbol, false);
        }
}

// Splits at the first '=': "A=b=c" gives ENVIRON["A"] the value "b=c". An entry without '='
// becomes a name with an empty value.
void fill_environ() {
    for (char **entry = rt::environment(); entry && *entry; ++entry) {
        const char *text = *entry;
        const char *equals = std::strchr(text, '=');
        std::size_t name_length = equals ? static_cast<std::size_t>(equals - text) : std::strlen(text);
        const char *value = equals ? equals + 1 : "";
        cell *name = make_string(text, static_cast<uint32_t>(name_length), 0);
        cell *element = element_reference(var_ENVIRON, name, ELEMENT_REFERENCE);
        assigncell(element, make_string(value, static_cast<uint32_t>(std::strlen(value)), 0));
    }
}

// A command-line operand var=value.
void assign_operand(const char *text, const char *equals) {
    cell *variable = symlookup(text, static_cast<std::size_t>(equals - text), false);
    const char *value = equals + 1;
    cell *source = make_string(value, static_cast<uint32_t>(std::strlen(value)), S_CLASSIFY);
    if (variable->kind == VAR)
        assigncell(variable, source);
    else if (variable->kind == ARRAY)
        report_error("can't assign to %s; it's an array name.", cell_name(variable));
    else
        report_error("function \"%s\" cannot be used as a variable", cell_name(variable));
}

// Failure is not fatal: the null result makes next_input_file try the next operand, and
// exit_status keeps the 1 for the end of the run.
in_stream *open_operand(const char *name) {
    if (std::strcmp(name, "-") == 0)
        return standard_input();
    int handle = rt::open(name, rt::OPEN_READ);
    if (handle < 0) {
        std::fprintf(stderr, "tewl: cannot open input file \"%s\"\n", name);
        exit_status = 1;
        return nullptr;
    }
    return open_input_handle(handle);
}

std::string input_name;     // the main input file being read

// Keeps its own copy of the name for report_input_error, which may need it long after the
// operand's text is gone. FNR restarts here; NR is left alone.
in_stream *start_input(in_stream *stream, const char *name) {
    input_name = name;
    assigncell(var_FILENAME, make_string(name, static_cast<uint32_t>(std::strlen(name)), 0));
    set_integer(var_FNR, 0);
    main_input = stream;
    return stream;
}

// The record loop: each record runs the items; a `next` thrown from inside
// a call ends the record's pass there.
void run_records() {
    bool echoes = prints_records_unchanged(program_tree);
    for (;;) {
        if (echoes)
            echo_whole_records();
        if (!read_main_record())
            return;
        try {
            runpacts(program_tree);
        } catch (const next_record &) {
            // The throw skipped the normal returns of the calls in progress, so they are dropped
            // here. Clearing current_node keeps a later report from naming a line of the abandoned
            // statement.
            abandon_calls();
            current_node = nullptr;
        }
    }
}

[[noreturn]] void run_program() {
    // From here on, reports give the run location instead of the parse position, also for errors
    // in the -v assignments below.
    running = true;
    remove_keywords();
    if (environ_referenced)
        fill_environ();
    int status;
    try {
        // -v assignments take effect as operands do, but before BEGIN.
        for (const char *text : early_assignments)
            assign_operand(text, std::strchr(text, '='));
        phase = BEGIN;
        runpacts(program_tree);
        phase = 0;
        status = 0;
        if (main_item_count != 0) {
            run_records();
            status = exit_status;
        }
    } catch (const program_exit &leave) {
        // An exit in BEGIN lands here without any record being read, and its status replaces
        // whatever exit_status holds.
        status = leave.status;
    }
    finish(status);
}

} // namespace

in_stream *next_input_file() {
    // ARGC and the elements are read afresh on every pass, so changes the program makes to them
    // take effect for operands not yet reached.
    while (next_argument < value_int(var_ARGC)) {
        cell *index = make_int(next_argument++);
        cell *element = element_reference(var_ARGV, index, ELEMENT_REFERENCE);
        uint32_t length;
        const char *text = value_string(element, &length);
        // A copy of the whole text: an assignment below may change the element.
        std::string copy(text, length);
        const char *name = copy.c_str();
        // Assignments leave file_operand_seen alone, so a command line with only x=1 after the
        // program still reads standard input.
        if (const char *equals = std::strchr(name, '=')) {
            assign_operand(name, equals);
            continue;
        }
        // Set before the empty-name test and the open, so an empty or unopenable operand also
        // rules out the fallback to standard input.
        file_operand_seen = true;
        if (!name[0])
            continue;
        if (in_stream *stream = open_operand(name))
            return start_input(stream, name);
    }
    if (file_operand_seen)
        return nullptr;
    file_operand_seen = true;
    return start_input(standard_input(), "-");
}

void report_input_error(int error) {
    std::fprintf(stderr, "tewl: cannot read input file \"%s\": %s\n", input_name.c_str(), rt::strerror(error));
    exit_status = 1;
}

void finish(int status) {
    abandon_calls();
    // phase becomes END before the items run, so a second call cannot run them again. An exit
    // inside END only replaces the status.
    if (phase != END) {
        phase = END;
        try {
            runpacts(program_tree);
        } catch (const program_exit &leave) {
            abandon_calls();
            status = leave.status;
        }
    }
    close_all_streams();
    rt::exit(status);
}

void tewl_main(int argc, char **argv) {
    if (int status = rt::answer_standard_option(argc, argv, "tewl", usage_text); status >= 0) rt::exit(status);
    const char *program_name = argv[0];
    const char *fs_text = " ";
    int first_operand = read_options(argc, argv, &fs_text);

    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // A buffer of our own: the C library sizes one it allocates itself by
    // the handle's block size, which a stream on runtime handles does not
    // have (8 KB, so a write call every 8 KB of output).
    static char output_buffer[1 << 16];
    // A terminal keeps the library's own buffering. The buffer is static because the stream uses
    // it until the process ends.
    if (!rt::isatty(1))
        std::setvbuf(standard_output(), output_buffer, _IOFBF, sizeof output_buffer);
    install_interpreter_services();
    // Must precede fill_argv, which stores into the ARGC and ARGV variables.
    create_startup_symbols(interpreter_builtin_handlers(), fs_text);
    fill_argv(argc, argv, first_operand, program_name);

    parse_program();
    run_program();
}
