// The stream table (16 redirections: files, commands, "-"), print,
// printf, getline and close.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "runtime/runtime.h"
#include "tewl/interp/interp.h"

namespace {

struct stream_entry {
    uint16_t kind = 0;               // TOFILE (also for >>), PIPEOUT, LT, PIPEIN
    std::FILE *output = nullptr;     // an output stream, or
    in_stream *input = nullptr;      // an input stream; both null: free
    char *name = nullptr;
    uint32_t name_length = 0;
    // Prints and printfs writing to the entry now: a close meanwhile (by
    // one of their own arguments) waits until the last of them is done.
    unsigned writers = 0;
    bool closing = false;            // closed while written to: no longer found by its name
};
stream_entry stream_table[STREAM_TABLE_SIZE];

bool is_free(const stream_entry &entry) { return !entry.output && !entry.input; }

bool is_dash(const char *name, uint32_t length) { return length == 1 && name[0] == '-'; }

std::FILE *open_output(uint16_t kind, const char *name) {
    if (kind == PIPEOUT) {
        // A command that stops reading (head) is a write error on the
        // stream, as on any pipe, so that printing to it ends.
        std::FILE *pipe = rt::popen(name, "w");
        if (pipe)
            rt::fail_writes_after_command_ends(pipe);
        return pipe;
    }
    int flags = rt::OPEN_WRITE | rt::OPEN_CREATE | (kind == APPENDFILE ? rt::OPEN_APPEND : rt::OPEN_TRUNCATE);
    int handle = rt::open(name, flags, 0666);
    if (handle < 0)
        return nullptr;
    std::FILE *stream = rt::fdopen(handle, kind == APPENDFILE ? "a" : "w");
    if (!stream)
        rt::close(handle);
    return stream;
}

// A command is read through the FILE that popen gave, which close_entry later needs for pclose; a
// file is read through its bare handle.
in_stream *open_input(uint16_t kind, const char *name) {
    if (kind == PIPEIN) {
        std::FILE *pipe = rt::popen(name, "r");
        return pipe ? open_input_file(pipe) : nullptr;
    }
    int handle = rt::open(name, rt::OPEN_READ);
    return handle < 0 ? nullptr : open_input_handle(handle);
}

bool names_open_stream(const stream_entry &entry, uint16_t kind, const char *text, uint32_t length) {
    return !is_free(entry) && !entry.closing && entry.kind == kind && entry.name_length == length &&
           std::memcmp(entry.name, text, length) == 0;
}

// The open entry of that kind and name, or a newly opened one.  Null for
// an input that cannot be opened.  Out of line: find_stream's callers
// mostly find the entry they found last.
[[gnu::noinline]] stream_entry *open_stream(uint16_t kind, const char *text, uint32_t length, cell *redirection, bool output) {
    stream_entry *free_entry = nullptr;
    for (stream_entry &entry : stream_table) {
        if (is_free(entry)) {
            if (!free_entry)
                free_entry = &entry;
        } else if (names_open_stream(entry, kind, text, length)) {
            return &entry;
        }
    }
    if (!free_entry)
        report_error("too many open %s streams for \"%s\"", output ? "output" : "input", text);
    char *name = static_cast<char *>(std::malloc(length + 1));
    if (!name)
        report_error("insufficient memory for string storage");
    std::memcpy(name, text, length);
    name[length] = '\0';
    flush_standard_output();
    switch (redirection->kind) {
    case TOFILE:
    case APPENDFILE:
    case PIPEOUT:
        free_entry->output = is_dash(name, length) ? standard_output() : open_output(redirection->kind, name);
        if (!free_entry->output) {
            rt::error_number = rt::error_number ? rt::error_number : rt::E_FILE_NOT_FOUND;
            report_syserror("unable to open %s \"%s\"", "output", name);
        }
        break;
    case LT:
    case PIPEIN:
        free_entry->input = is_dash(name, length) ? standard_input() : open_input(redirection->kind, name);
        if (!free_entry->input) {
            std::free(name);
            return nullptr;
        }
        break;
    default:
        report_error("internal execution tree error at \"%s\"", "openfile");
    }
    free_entry->kind = kind;
    free_entry->name = name;
    free_entry->name_length = length;
    return free_entry;
}

// A redirection's file name or command: a string constant or variable
// read where it lies, anything else by exprstring.
inline const char *name_text(cell *name, uint32_t *length) {
    if ((name->kind == VALUE || name->kind == VAR) && (name->flags & V_REPRESENTATION) == V_STR) {
        *length = name->length;
        return name->value.sval;
    }
    return exprstring(name, length);
}

// The stream a redirection names.  The entry it found last is kept on its
// node and tried first: a loop reads or writes one stream again and again,
// and no other open entry can bear the same kind and name.
inline stream_entry *find_stream(cell *redirection, bool output) {
    uint16_t kind = redirection->kind;
    if (kind == APPENDFILE)
        kind = TOFILE;
    uint32_t length;
    const char *text = name_text(redirection->left, &length);
    auto *last = static_cast<stream_entry *>(redirection->value.pointer);
    if (last && names_open_stream(*last, kind, text, length))
        return last;
    stream_entry *entry = open_stream(kind, text, length, redirection, output);
    redirection->value.pointer = entry;
    return entry;
}

// Closes the entry's stream and frees the entry; with `report`, a failure
// to close ends the run.
void close_entry(stream_entry &entry, bool report = true) {
    if (entry.writers) {
        entry.closing = true;
        return;
    }
    entry.closing = false;
    bool failed = false;
    if (entry.output) {
        if (entry.output == standard_output())
            failed = std::fflush(entry.output) != 0;
        else if (entry.kind == PIPEOUT) {
            flush_standard_output();   // what was printed before comes first
            rt::pclose(entry.output);
        }
        else
            failed = std::fclose(entry.output) != 0;
    } else if (entry.input && entry.input != standard_input()) {
        if (entry.kind == PIPEIN)
            rt::pclose(entry.input->file);
        else
            rt::close(entry.input->handle);
        close_input(entry.input);
    }
    entry.output = nullptr;
    entry.input = nullptr;
    char *name = entry.name;
    entry.name = nullptr;
    if (failed && report)
        report_syserror("error on stream \"%s\"", name);
    std::free(name);
}

// The output stream of a print or printf, held open for as long as the
// statement writes to it: its arguments, evaluated meanwhile, may close it.
class output_in_use {
public:
    explicit output_in_use(cell *redirection)
        : entry_(redirection ? find_stream(redirection, true) : nullptr),
          stream_(entry_ ? entry_->output : standard_output()) {
        if (entry_)
            ++entry_->writers;
    }
    ~output_in_use() {
        if (entry_ && --entry_->writers == 0 && entry_->closing)
            close_entry(*entry_, std::uncaught_exceptions() == 0);
    }
    output_in_use(const output_in_use &) = delete;
    output_in_use &operator=(const output_in_use &) = delete;
    std::FILE *stream() const { return stream_; }

private:
    stream_entry *entry_;
    std::FILE *stream_;
};

// The text of OFS or ORS; a number is converted into `local`.
const char *separator_text(cell *variable, uint32_t *length, char (&local)[32]) {
    if ((variable->flags & (V_STR | V_INT | V_REAL)) == V_STR) {   // the usual case, a string
        *length = variable->length;
        return variable->value.sval;
    }
    const char *text = value_string(variable, length);
    if (variable->flags & V_STR)
        return text;
    // At most 31 bytes are kept: a text of 12 bytes is copied whole, one of 40 is cut to 31. No
    // NUL is added, as callers go by the length.
    uint32_t size = *length < sizeof local ? *length : sizeof local - 1;
    std::memcpy(local, text, size);
    *length = size;
    return local;
}

void write_value(std::FILE *out, cell *value) {
    uint32_t length;
    const char *text;
    // Only reals go through OFMT; integers and strings take their text from value_string. The
    // format "%.6g" has a direct path that needs no text_buffer.
    if (value->flags & V_REAL) {
        uint32_t format_length;
        const char *format = value_string(var_OFMT, &format_length);
        if (format_length == 4 && std::memcmp(format, "%.6g", 4) == 0) {
            text = real_text(value->value.rval, &length);
        } else {
            text_buffer formatted;
            format_real(format, format_length, value->value.rval, formatted);
            write_output(out, formatted.data, formatted.length);
            // The text must be written inside this block, since the buffer holding it ends with
            // the block.
            return;
        }
    } else {
        text = value_string(value, &length);
    }
    write_output(out, text, length);
}

} // namespace

std::FILE *standard_output_stream;

// Descriptor 1 gets a stream of its own, with the library's stdout as the fallback.
std::FILE *open_standard_output() {
    standard_output_stream = rt::fdopen(1, "w");
    if (!standard_output_stream)
        standard_output_stream = stdout;
    return standard_output_stream;
}

void flush_standard_output() { std::fflush(standard_output()); }

namespace {

// The items of a print, OFS between them.  OFS's text is taken once: when
// an item may assign OFS, a copy before any item is evaluated.
void write_items(std::FILE *out, cell *items) {
    char local[32];
    uint32_t separator_length = 0;
    const char *separator = nullptr;
    std::unique_ptr<char[]> copy;
    if (may_change_values(items)) {
        separator = separator_text(var_OFS, &separator_length, local);
        copy.reset(new char[separator_length + 1]);
        std::memcpy(copy.get(), separator, separator_length);
        separator = copy.get();
    }
    bool first = true;
    for (cell *rest = items; rest;) {
        cell *item = next_list_item(rest);
        if (!first) {
            if (!separator)
                separator = separator_text(var_OFS, &separator_length, local);
            write_output(out, separator, separator_length);
        }
        first = false;
        if (item->kind == FIELD) {
            uint32_t length;
            const char *text = operand_text(item, &length);
            write_output(out, text, length);
        } else {
            write_value(out, operand_value(item));
        }
    }
}

} // namespace

void run_print(cell *node) {
    output_in_use output(node->right);
    std::FILE *out = output.stream();
    if (node->left)
        write_items(out, node->left);
    else
        write_output(out, record_text, record_length);
    char local[32];
    uint32_t terminator_length;
    const char *terminator = separator_text(var_ORS, &terminator_length, local);
    write_output(out, terminator, terminator_length);
    if (ferror_unlocked(out))
        report_syserror("error on print");
}

void run_printf(cell *node) {
    output_in_use output(node->right);
    std::FILE *out = output.stream();
    text_buffer formatted;
    format_values(node->left, formatted);
    write_output(out, formatted.data, formatted.length);
    if (ferror_unlocked(out))
        report_syserror("error on printf");
}

namespace {

// getline's input: the redirection's stream, or null for the main input
// (opened first when none is open).  False when there is none to read.
inline bool getline_stream(cell *node, in_stream **stream) {
    if (cell *redirection = node->right) {
        stream_entry *entry = find_stream(redirection, false);
        *stream = entry ? entry->input : nullptr;
        return entry;
    }
    if (phase == END)
        report_error("unredirected getline in END action");
    *stream = nullptr;
    return main_input || next_main_input();
}

// getline's variable takes the line as a plain string: a plain variable
// (or a parameter's) directly, as the assignment would store it; anything
// else, and RS, FS and the like, by the assignment.
inline void store_line(cell *target, const char *text, uint32_t length, unsigned options) {
    cell *variable = scalar_variable(target);
    if (variable && !(variable->flags & V_SPECIAL))
        store_text_copy(variable, text, length);
    else
        store_value(target, make_string(text, length, options));
}

// getline's variable takes a line read by readrecord (one that does not
// lie whole in the buffer, or any line for an element or a field): the
// empty string at the end of the input.
[[gnu::noinline]] int read_line_into(cell *target, in_stream *stream, bool stored_at_once) {
    static char line[RECORD_SIZE];
    uint32_t length = 0;
    int result = readrecord(line, &length, stream);
    store_line(target, line, result > 0 ? length : 0, stored_at_once ? 0u : unsigned{S_COPY});
    return result;
}

} // namespace

int getline_result(cell *node) {
    in_stream *stream;
    if (!getline_stream(node, &stream))
        return -1;
    cell *target = node->left;
    if (!target)
        return read_record_from(stream);
    // A variable takes its copy at once, from where the line lies in the
    // stream's buffer when it lies whole there; an element or a field first
    // evaluates its subscript or number, which may read lines itself.
    bool stored_at_once = target->kind == VAR || target->kind == PARAM;
    const char *text;
    uint32_t length;
    if (stored_at_once && take_buffered_record(stream ? stream : main_input, &text, &length)) {
        if (!stream)
            count_main_records(1);
        store_line(target, text, length, 0);
        return 1;
    }
    return read_line_into(target, stream, stored_at_once);
}

cell *run_getline(cell *node) {
    int result = getline_result(node);
    return result == 1 ? true_cell : result == 0 ? false_cell : make_int(result);
}

bool close_named_stream(const char *name, uint32_t length) {
    for (stream_entry &entry : stream_table)
        if (!is_free(entry) && !entry.closing && entry.name_length == length && std::memcmp(entry.name, name, length) == 0) {
            close_entry(entry);
            return true;
        }
    return false;
}

void close_all_streams() {
    for (stream_entry &entry : stream_table)
        if (!is_free(entry))
            close_entry(entry);
    // Plain prints have no entry in the table, so standard output needs this flush of its own, and
    // its result is the last chance to notice a failed write.
    if (std::fflush(standard_output()) != 0)
        report_syserror("error on stream \"%s\"", "-");
}
