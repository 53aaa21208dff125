// tewl's interpreter layer (tewl/interp/): the evaluator, the statement
// executor, records and fields, streams, the format engine and the
// built-in functions.  It runs the tree that syntax/ built over the values
// of values/; the driver (tewl/driver.h), the only layer above it, uses
// this interface.  Errors end the run through report_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "regex/regex.h"
#include "runtime/handles.h"
#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/syntax/syntax.h"

// ---------------------------------------------------------------------------
// Limits of the two profiles.

#ifdef TEWL_SMALL_PROFILE
inline constexpr unsigned FIELD_LIMIT = 1024;       // entries of the field table
#else
inline constexpr unsigned FIELD_LIMIT = 4000;
#endif
inline constexpr std::size_t RECORD_SIZE = LITERAL_BUFFER_SIZE;     // record buffer bytes
// A record's end is looked for within this many bytes: a longer record is
// cut there, and what follows is the next record.
inline constexpr std::size_t RECORD_LIMIT = RECORD_SIZE - 1;
inline constexpr std::size_t SPRINTF_SIZE = LITERAL_BUFFER_SIZE + 10;  // sprintf result limit
inline constexpr unsigned STREAM_TABLE_SIZE = 16;
inline constexpr unsigned CALL_DEPTH_LIMIT = 30000;

// ---------------------------------------------------------------------------
// Lists: a chain of LIST links (element, rest) or a single element.

// The next element of the list at `rest` (advancing it); null at the end.
inline cell *next_list_item(cell *&rest) {
    cell *item = rest;
    if (rest && rest->kind == LIST && (rest->flags & V_EXPR)) {
        item = rest->left;
        rest = rest->right;
    } else {
        rest = nullptr;
    }
    return item;
}

// ---------------------------------------------------------------------------
// Expressions (eval.cpp).

cell *exprreduce(cell *node);
// The variable that a parameter stands for in the current call (its
// binding) when that holds a scalar, the variable itself for a VAR; null
// for anything else.
inline cell *scalar_variable(cell *c) {
    if (c->kind == VAR)
        return c;
    cell *binding = c->kind == PARAM ? c->right : nullptr;
    return binding && binding->kind == VAR ? binding : nullptr;
}
// The value of an operand: value cells as they are, everything else evaluated.
inline cell *operand_value(cell *c) {
    return (c->kind == VALUE || c->kind == VAR) ? c : exprreduce(c);
}
// A BUILTIN node's value from its handler, with the temporaries held (an
// argument may call a function, whose statements would release them).
inline cell *call_builtin(cell *node) {
    current_node = node;
    ++hold_count;
    cell *result = node->left->value.handler(node);
    --hold_count;
    return result;
}
// An expression statement: evaluated for its effect, the value dropped.
void evaluate_for_effect(cell *node);
// if, while, do, for and ?: conditions.
bool exprcond(cell *node);
// Patterns and the logical operators: exprint of the value is not 0.
bool exprtruth(cell *node);
// Whether evaluating the node may assign, delete or free a variable, an
// element or a stream that an operand evaluated before it holds: anything
// pure_expression cannot vouch for (a call, an assignment, getline,
// split, close ...), except reading elements, which only creates them.
// Decided once per node (the tree never changes while the program runs).
bool decided_effects(const cell *node);
inline bool may_change_values(const cell *node) {
    if (!node || !(node->flags & V_EXPR))
        return false;   // a value or a variable changes nothing
    if (node->flags & V_EFFECTS_KNOWN)
        return node->flags & V_EFFECTS;
    return decided_effects(node);
}
// Stores an evaluated source into the lvalue `target` (a PARAM, FIELD,
// INDEX or VAR node); returns the destination (the source for a field).
cell *store_value(cell *target, cell *source);

// ---------------------------------------------------------------------------
// Regular expressions compiled at run time (regex_cache.cpp).

// The compiled form of `text` with `options`, from a cache keyed by both;
// a compile error stops the run.  Valid until the cache is cleared.
re_compiled *cached_regex(const char *text, uint32_t length, unsigned options);
// A REGEX node's own expression, or the operand's text compiled dynamically.
re_compiled *operand_regex(cell *operand);
// Compiles a private expression (the caller frees it with free_regex); a
// compile error stops the run with the "syntax error" message.
re_compiled *compile_regex(const char *text, uint32_t length, unsigned options);
void free_regex(re_compiled *re);

inline constexpr unsigned DYNAMIC_REGEX_OPTIONS = RE_EXTENDED | RE_NEWLINE_OK;
inline constexpr unsigned FS_REGEX_OPTIONS = RE_EXTENDED;

// ---------------------------------------------------------------------------
// Statements and functions (statements.cpp, functions.cpp).

// Completion codes of runstmts: 0, BREAK, CONTINUE, RETURN, or NEXT for a
// next statement outside any function call (the record loop then goes on).
int runstmts(cell *statements);
void runpacts(cell *items);
// Whether the program's only item for records is a print of $0 to
// standard output, without a pattern or with a constant true one
// (echo_whole_records may then run).
bool prints_records_unchanged(cell *items);
cell *callfunc(cell *node);
// The value of a call for a use that reads it at once (an operand's
// number, a condition, a store into a variable or binding): valid only
// until the next call, as it may be a cell that every call's number uses.
cell *call_result(cell *node);
// A call that is a statement of its own: NEXT when a `next` in it (or in
// the calls it makes the same way) ended the record's pass, else 0.
[[gnu::noinline]] int call_statement(cell *node);
extern unsigned call_depth;
// Whether a `next` running now can leave by its completion code: outside
// any call, or inside calls that are each a statement of their own.
extern bool next_can_return;
// A variable or binding became an array: the parameters that stand for it
// and hold no value of their own are that array from now on, as a
// parameter passed an array is (variable_became_array).
void parameters_become_array(cell *variable);
// Restores every parameter binding of the calls in progress and sets the
// call depth and the hold count back to 0 (next and exit leave the calls).
void abandon_calls();

// Leaving early, by unwinding so that every frame's destructor runs.  A
// `next` that no completion code can carry (inside a call made within an
// expression, or a built-in's argument) throws next_record, which the
// record loop catches;
// `exit` throws program_exit, which the driver's run catches.  Both are
// rare next to the statements they leave, so the throw costs nothing on
// the paths that do not take it.
struct next_record {};
struct program_exit {
    int status;
};

// ---------------------------------------------------------------------------
// The run around the interpreter (run_hooks.cpp).  The driver owns the
// command line's operands and the end of the run; it installs these hooks
// before the program runs, so that the interpreter reaches both without
// depending on it.

struct in_stream;
// The next main input stream (command-line assignments among the operands
// take effect on the way), or null when the input is exhausted.
extern in_stream *(*next_input_hook)();
// Reports a read error on the current main input file (its name is the
// driver's) and makes the run's status non-zero.
extern void (*input_error_hook)(int error);
// next_input_hook's stream; null when the input is exhausted or no hook is installed.
in_stream *next_main_input();
// Reports a read error on the main input through input_error_hook.
void report_main_input_error(int error);

// ---------------------------------------------------------------------------
// Input streams (input.cpp).

// An input stream's buffer holds `size` bytes read (INPUT_BUFFER_SIZE
// unless enlarged) and INPUT_BUFFER_SLACK zeros past them, so that a record
// in it can be read 16 bytes at a time to its end.
inline constexpr std::size_t INPUT_BUFFER_SIZE = 1 << 16;
inline constexpr std::size_t INPUT_BUFFER_SLACK = 16;
struct in_stream {
    int handle = -1;               // the handle read with rt::read
    std::FILE *file = nullptr;     // its stream, for a command's output
    char *buffer = nullptr;
    std::size_t size = INPUT_BUFFER_SIZE;
    std::size_t position = 0, end = 0;
    bool at_end = false;
    int error = 0;                 // the error number of a failed read; 0 if none
    signed char device = -1;       // whether the handle is on a device; -1 until asked
};
in_stream *open_input_handle(int handle);
in_stream *open_input_file(std::FILE *file);
void close_input(in_stream *stream);   // frees the record; closes nothing
// Reads at most `most` bytes more after those in the buffer: the count
// read, 0 at the end of input or on an error (then kept in the stream).
std::size_t read_more(in_stream *in, std::size_t most);
void move_rest_to_start(in_stream *in);   // the bytes not read yet, to the buffer's start
void enlarge_buffer(in_stream *in, std::size_t size);   // to `size` bytes, keeping what it holds
in_stream *standard_input();           // the one stream over handle 0

// The record readers: fill `dest` (size bytes, NUL-terminated) with one
// record; false at the end of input when nothing was read.
using record_reader = bool (*)(in_stream *in, char *dest, std::size_t size, uint32_t *length);
extern record_reader current_reader;
// The byte that ends a record for the line and single-character readers;
// -1 while the paragraph reader is selected.
extern int record_end;
void select_record_reader(const char *text, uint32_t length);
// The next record when it lies whole in the stream's buffer and ends in
// the record byte: its text where it lies (not terminated, valid until the
// stream is read again), consumed with its separator.  False otherwise
// (paragraphs, a record across a refill): read it with the reader.
bool take_buffered_record(in_stream *in, const char **text, uint32_t *length);

// ---------------------------------------------------------------------------
// Records and fields (records.cpp, fields.cpp).

// $0's text, NUL-terminated, with 16 readable bytes past any of its
// characters.  It lies in the record buffer (literal_buffer), or, for a
// record that was read whole out of an input stream's buffer, where it lies
// there: record_holder is that stream (null while $0 is in the record
// buffer).  A buffer that holds $0 never changes or goes away without $0
// taking a copy first (keep_record_copy).
extern char *record_text;
extern uint32_t record_length;
extern in_stream *record_holder;
void keep_record_copy();   // $0 moves from its stream's buffer to the record buffer
// The stream's buffer is about to change or go: $0 takes its copy first if it lies there.
inline void keep_record_out_of(const in_stream *in) {
    if (in == record_holder)
        keep_record_copy();
}
inline void use_record_buffer() {   // $0 is being written into the record buffer
    record_text = literal_buffer;
    record_holder = nullptr;
}
inline const char *record_read_limit() {   // the last place 16 bytes can be read from
    return record_holder ? record_holder->buffer + record_holder->size : literal_buffer + RECORD_SIZE - 16;
}
extern bool fields_split;        // the field table describes the record
extern in_stream *main_input;    // the current main input, or null

// 1 record read, 0 end of input, -1 error at end.  `stream` null: the main input.
int readrecord(char *dest, uint32_t *length, in_stream *stream);
// The next record of the main input into $0 (the record loop's read); one
// that lies whole in the buffer is used where it lies.
bool read_main_record();
// The same for getline: the next record of a redirected stream into $0,
// NR and FNR unchanged, or of the main input (null); readrecord's result.
int read_record_from(in_stream *stream);
void count_main_records(uint32_t count);   // NR and FNR grow by `count` records
// For a program that prints records unchanged: writes the whole records in
// the main input's buffer, all but the last, to standard output and counts
// them, when that output is what printing them one by one would give.
void echo_whole_records();
void splitrecord();
extern bool assigned_record_unsplit;   // $0 was assigned and not split yet
inline void forget_record_split() {   // a new record was read: nothing split yet
    fields_split = false;
    assigned_record_unsplit = false;
}
void move_record_split(const char *from, const char *to);   // $0's text was copied from -> to
cell *fieldref(int32_t n);
// Whether a FIELD node's index is a constant or a variable holding an
// integer, which is read at once, without an evaluation.
inline bool field_number_known(const cell *field) {
    const cell *index = field->left;
    return (index->kind == VALUE || index->kind == VAR) && (index->flags & (V_INT | V_EXPR)) == V_INT;
}
// The number of a FIELD node's field: a known index read at once, anything
// else evaluated.
inline int32_t field_number(cell *field) {
    if (field_number_known(field))
        return field->left->value.ival;
    return exprint(field->left);
}
// The text of $n (split on demand); "" for a field that does not exist.
const char *numbered_field_text(int32_t n, uint32_t *length);   // n != 0
inline const char *field_text(int32_t n, uint32_t *length) {
    if (n == 0) {
        *length = record_length;
        return record_text;
    }
    return numbered_field_text(n, length);
}
// The number length(...) gives for a BUILTIN node of length, without
// making a value (builtins_string.cpp).
int32_t length_result(cell *node);
cell *builtin_length(cell *node);
inline bool is_length_call(const cell *node) {
    return node->kind == BUILTIN && node->left->value.handler == builtin_length;
}
// length's number for an operand that needs only the number, with the
// temporaries held as call_builtin holds them.  Of a field numbered by a
// constant or an integer variable (length($0), length($i)), the commonest,
// it is the field's length read at once, without the argument walk; of a
// variable holding a string, its length.
inline int32_t length_call_result(cell *node) {
    const cell *argument = node->right;
    if (argument && argument->kind == FIELD && field_number_known(argument)) {
        int32_t n = argument->left->value.ival;
        if (n == 0)
            return static_cast<int32_t>(record_length);
        current_node = node;
        ++hold_count;
        uint32_t length;
        numbered_field_text(n, &length);
        --hold_count;
        return static_cast<int32_t>(length);
    }
    if (argument && argument->kind == VAR && (argument->flags & V_REPRESENTATION) == V_STR)
        return static_cast<int32_t>(argument->length);   // a variable holding a string
    current_node = node;
    ++hold_count;
    int32_t result = length_result(node);
    --hold_count;
    return result;
}
// The text of a built-in call, NUL-terminated (builtins_string.cpp): the
// new text of substr, tolower and toupper without making a value (valid
// until the next call of the same function), any other built-in's value.
const char *builtin_text(cell *node, uint32_t *length);
// The text of an operand for a use that needs only its text: a field's
// text is taken where it lies, without making (and classifying) a value,
// and a built-in's text as builtin_text gives it.  Valid until the next
// step of the evaluation.
inline const char *operand_text(cell *operand, uint32_t *length) {
    if (operand->kind == FIELD)
        return field_text(field_number(operand), length);
    if (operand->kind == BUILTIN)
        return builtin_text(operand, length);
    return exprstring(operand, length);
}
cell *fieldassign(int32_t n, cell *value);
// Values that still use the record's text take copies: called before the
// record buffer changes.
inline void protect_record_values() {
    if (borrowers.count) {
        copy_borrowed_texts(literal_buffer, literal_buffer + RECORD_SIZE);
        if (record_holder)
            copy_borrowed_texts(record_text, record_text + record_length + 1);
    }
}
void set_record_text(const char *text, uint32_t length);
void clear_record();

// A field splitter and the place it has reached in a text.
enum splitter_kind : uint8_t { SPLIT_BLANKS, SPLIT_CHARACTER, SPLIT_REGEX };
struct splitter {
    splitter_kind kind = SPLIT_BLANKS;
    char separator = ' ';
    re_compiled *regex = nullptr;
};
struct split_cursor {
    const char *position;
    const char *end;
    const char *pending = nullptr;   // end of the last separator match (regex)
};
// The next field of the text (which has a NUL at its end): its start and
// end; false when none remains.
bool next_field(const splitter &how, split_cursor &cursor, unsigned found, const char **start,
                const char **stop);
// Stores the fields k = 1, 2, ... of the text (which has a NUL at its end)
// into the refilled array's elements k as plain strings and returns their
// count (split).  An expression that matches the empty string yields empty
// fields without end: more than the field limit of them in a row stop the
// run.
unsigned split_text(const splitter &how, const char *text, uint32_t length, element_refill &elements);
// The splitter that a field-separator text selects (FS_REGEX_OPTIONS for
// an expression, compiled through the cache).
splitter splitter_for(const char *text, uint32_t length);
extern splitter field_splitter;   // selected by FS
void select_field_splitter(const char *text, uint32_t length);

// ---------------------------------------------------------------------------
// Output and the format engine (format.cpp, streams.cpp).

// A growing text: the format engine's output.
struct text_buffer {
    char *data;
    std::size_t length = 0, capacity;
    char local[512];
    text_buffer() : data(local), capacity(sizeof local) {}
    ~text_buffer() {
        if (data != local)
            std::free(data);
    }
    text_buffer(const text_buffer &) = delete;
    text_buffer &operator=(const text_buffer &) = delete;
    void release();                          // back to the local block
    void reserve(std::size_t more) {         // room for `more` bytes and a NUL
        if (capacity - length <= more)
            grow(more);
    }
    void append(const char *text, std::size_t count) {
        reserve(count);
        std::memcpy(data + length, text, count);
        length += count;
    }
    void grow(std::size_t more);             // reserve when the room is short
    char *take_copy() const;                 // malloc'd NUL-terminated copy
    const char *terminated() {               // the text with a NUL after it
        reserve(0);
        data[length] = '\0';
        return data;
    }
    void push(char c) {
        if (length == capacity)
            reserve(1);
        data[length++] = c;
    }
};
// Formats the argument list (format first) into `out`.
void format_values(cell *arguments, text_buffer &out);
// Formats one real with a printf format of the program's (OFMT).
void format_real(const char *format, uint32_t format_length, double value, text_buffer &out);

// Out of line, as the statements of loops.h are.
[[gnu::noinline]] void run_print(cell *node);
[[gnu::noinline]] void run_printf(cell *node);
// getline's result, 1, 0 or -1, without making a value; run_getline's as a value.
int getline_result(cell *node);
cell *run_getline(cell *node);
// close(name): 0 when closed; false when no entry of that name is open.
bool close_named_stream(const char *name, uint32_t length);
void close_all_streams();
// Standard output as a stream on handle 1, so that a failed write leaves its
// error number for the report (the C library's stdout when handle 1 is closed).
extern std::FILE *standard_output_stream;   // null until first used
std::FILE *open_standard_output();
inline std::FILE *standard_output() {
    return standard_output_stream ? standard_output_stream : open_standard_output();
}
void flush_standard_output();
inline void write_output(std::FILE *out, const char *text, std::size_t count) {
    rt::put_text(out, text, count);
}
in_stream *main_input_for_getline();

// ---------------------------------------------------------------------------
// Built-in functions (builtins_*.cpp).

// The handlers in the order of builtin_function_names.
const builtin_handler *interpreter_builtin_handlers();
// Reports a math-library error of the last call, if any (math_error.cpp).
void clear_math_error();
double checked_math(double result, const char *function, double argument);
