// The one record of tewl: symbols, variables, arrays, array elements,
// constants, temporaries and syntax-tree nodes are all `cell`s, told apart
// by their kind.  Token codes of the lexer and node kinds of the tree are
// one numbering.  This header is shared by syntax/ (lexer, parser,
// diagnostics), values/ (symbol table, values, arrays, temporaries) and the
// interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <malloc.h>

#include "tewl/profile.h"

struct cell;

// ---------------------------------------------------------------------------
// Token codes and node kinds.  Codes below 256 are single characters.

enum : uint16_t {
    END_OF_INPUT = 0,

    PIPEIN = 124,      // node: the command of `cmd | getline`; token '|'

    PARAM = 257,       // symbol kind: a function parameter
    ARRAY = 258,       // symbol kind: an array
    CALL = 259,        // node: user function call; symbol kind of a function
    FIELD = 260,       // $x
    IN = 261,          // (subscripts) in array; head of for (k in a)
    INDEX = 262,       // array[subscripts]
    CONCAT = 263,      // juxtaposition (token inserted by the lexer)
    NOT = 264,
    AND = 265,
    OR = 266,
    XOR = 267,         // ^^ (the token is the character '^', 94)
    POW = 268,         // ^ and **
    COND = 269,        // c ? a : b
    EQ = 270,
    NE = 271,
    GE = 272,
    LE = 273,
    GT = 274,
    LT = 275,          // also the file of getline < file
    ADD = 276,
    SUB = 277,
    MUL = 278,
    DIV = 279,
    MOD = 280,
    POSTINC = 281,
    POSTDEC = 282,
    GETLINE = 283,     // node; token; symbol kind of the word getline
    BUILTIN = 284,     // node; token; symbol kind of a built-in function
    REGEX = 285,       // node holding a compiled expression
    MATCH = 286,
    NOMATCH = 287,
    ASSIGN = 288,
    PRINT = 289,
    PRINTF = 290,
    EXIT = 291,
    RETURN = 292,
    BREAK = 293,
    CONTINUE = 294,
    NEXT = 295,
    DELETE = 296,
    WHILE = 297,
    DO = 298,
    FOR = 299,
    FORIN = 300,
    IF = 301,
    VALUE = 302,       // cell kind: a constant or temporary
    VAR = 303,         // symbol kind: scalar variable or array element
    FUNC = 304,        // node: a function definition
    BEGIN = 305,       // node and token; also the BEGIN phase
    END = 306,         // node and token; also the END phase
    ELSE = 308,
    PACT = 309,        // one pattern-action item
    INVALID_DOT = 310, // token: a '.' not followed by a digit
    KEYWORD = 311,     // symbol kind: a reserved word
    LIST = 313,        // node: a list link or a range; token ','
    PIPEOUT = 314,
    TOFILE = 315,
    APPENDFILE = 316,
    ADD_ASSIGN = 317,
    SUB_ASSIGN = 318,
    MUL_ASSIGN = 319,
    DIV_ASSIGN = 320,
    MOD_ASSIGN = 321,
    XOR_ASSIGN = 322,
    POW_ASSIGN = 323,
    COLON = 324,
    RETIRED = 325,     // symbol kind: a deleted element kept for reuse (arrays.cpp)
    ERE = 327,         // token: the body of a regular-expression literal

    // Token names for the codes that share a node kind.
    FUNC_NAME = CALL,
    QUEST = COND,
    INCR = POSTINC,
    DECR = POSTDEC,
    CONSTANT = VALUE,
    NAME = VAR,
    COMMA = LIST,
};

// ---------------------------------------------------------------------------
// Value flags.

enum : uint16_t {
    V_OWNED = 0x0001,     // the string text belongs to this cell (malloc, room for length + 1)
    V_RANGE_ON = 0x0002,  // range pattern node: inside the range
    V_SPECIAL = 0x0004,   // assignment has side effects (RS, FS; also NF, ARGC)
    V_LINKED = 0x0008,    // element is on its array's element list
    V_INT = 0x0040,       // value.ival holds a 32-bit integer
    V_REAL = 0x0080,      // value.rval holds a 64-bit real
    V_STR = 0x0100,       // value.sval points at a string of `length` bytes
    V_EXPR = 0x0200,      // a syntax-tree node that must be evaluated
    V_INTLIKE = 0x0400,   // counts as an integer number
    V_REALLIKE = 0x0800,  // counts as a real number
    V_PURITY_KNOWN = 0x1000,  // node: whether it is pure_expression is decided (interp)
    V_PURE = 0x2000,          // node: that decision was yes

    V_REPRESENTATION = V_INT | V_REAL | V_STR,
    V_NUMERIC = V_INTLIKE | V_REALLIKE,
};

// ---------------------------------------------------------------------------
// The record.

struct re_compiled;  // the compiled-expression record of the regex library

// A built-in function's handler; gets the BUILTIN node (left: the symbol,
// right: the argument list or null) and returns the result cell.
using builtin_handler = cell *(*)(cell *node);

struct cell {
    uint16_t kind;
    uint16_t flags;
    union {
        uint16_t hash;       // symbol: 16-bit byte sum of its name
        uint16_t shape;      // comparison node: how its operands are read (eval.cpp), 0 until decided
    };
    uint16_t line;           // node: line_number when it was built
    uint32_t length;         // string length when V_STR
    uint32_t name_length;    // symbol: bytes in name
    cell *link;              // next in bucket chain; temporary: next on overflow list
    union {
        cell *left;                   // node: first child
        struct element_table *table;  // ARRAY: its elements by integer subscript, or null
        cell *indexed_by;             // element: the array whose table holds it, or null
    };
    cell *right;             // node: second child; ARRAY: newest element;
                             // element: next older element; PARAM: current binding
                             // (a binding whose link is set stands for that variable
                             // or array, as array_operand follows it)
    union {
        int32_t ival;
        double rval;
        char *sval;
        builtin_handler handler;  // BUILTIN and GETLINE symbols
        cell *function;           // CALL symbol: its FUNC node (null until defined)
        re_compiled *regex;       // REGEX node or cell
        uint16_t token;           // KEYWORD symbol: its token code
        void *pointer;
    } value;
    char *name;              // symbol: its name (stored after the record), else null

    // Symbol-table bookkeeping (symbols only).
    cell **chain_prev;       // the pointer that points at this symbol; null when not in the table
    cell **element_prev;     // element: the pointer that points at it in its array's list
};

// The shared empty string: a cell is never assigned exactly when it holds
// V_STR and value.sval == empty_string.
extern char empty_string[1];

inline bool is_unset(const cell *c) {
    return (c->flags & V_STR) && c->value.sval == empty_string;
}

// ---------------------------------------------------------------------------
// Symbol table.

// The symbol named by `length` bytes at `name`: the newest one when a name
// is hidden.  When absent: null if lookup_only, else a new never-assigned VAR.
cell *symlookup(const char *name, std::size_t length, bool lookup_only);
// A name whose last `digits` characters (at most 9, with no digit before
// them) are the decimal digits of `value`, as the element name of a
// numeric subscript is: finding it need not read the digits again.
struct name_number {
    uint32_t value = 0;
    uint32_t digits = 0;      // 0: the name does not end in a number
    uint32_t digit_sum = 0;   // the sum of the digit characters
};
cell *symlookup(const char *name, std::size_t length, const name_number &number, bool lookup_only);
cell *symlookup(const char *name, bool lookup_only);

// Creates a symbol of `kind` named `name` at the head of its chain, without
// looking for an existing one (so it hides one of the same name).  Its value
// is the never-assigned value; callers set value.token, value.handler ...
cell *insert_symbol(uint16_t kind, const char *name, std::size_t length);

// Unlinks the symbol from the table; with `release`, frees it and its owned
// text.  A symbol that is not in the table is left alone.
void remove_symbol(cell *symbol, bool release);

// Moves the symbol to the head of its chain, where removing it and
// creating it again would put it (counted as a removal).
void renew_symbol(cell *symbol);
// Moves a retired element to the head of its chain, where entering it
// anew would put it (counted as an insertion).
void reenter_symbol(cell *symbol);

// SYMTAB iteration: buckets from 0 upward, each chain from its head,
// yielding every VAR that has been assigned.
// The cursor survives removals made by the loop body: after any removal it
// finds its place again by position within the bucket.
struct symbol_cursor {
    unsigned bucket = 0;
    unsigned position = 0;       // chain entries of `bucket` already passed
    cell *next = nullptr;
    unsigned long removals = 0;  // symbol_removals when `next` was read
    bool started = false;
};
cell *next_assigned_variable(symbol_cursor &cursor);
// Counts every symbol removed from the table (iterators check it).
extern unsigned long symbol_removals;
// Counts every symbol entered; with symbol_removals, tells whether any
// chain has changed since a moment.
extern unsigned long symbol_insertions;

// The built-in variables, remembered for fast access.
extern cell *var_FILENAME, *var_NF, *var_NR, *var_OFS, *var_ORS, *var_OFMT,
    *var_RS, *var_FNR, *var_SUBSEP, *var_ARGC, *var_FS, *var_ARGV,
    *var_ENVIRON, *var_SYMTAB;

// Shared cells, made by create_shared_cells and never released.
extern cell *true_cell;     // integer 1; also the constant of ++x
extern cell *false_cell;    // integer 0; also the left operand of unary minus
extern cell *unset_cell;    // a never-assigned VALUE
extern cell *scratch_int;   // integer cell used to pass counts into assigncell
extern cell *field0_node;   // FIELD node on the constant 0 ($0)

void create_shared_cells();
// Reserved words, in table order (KEYWORD symbols whose value.token is the code).
void create_keywords();
// The built-in functions, in table order; handlers[i] belongs to the i-th
// entry of builtin_function_names (handlers may be null in tests).
struct builtin_name {
    const char *name;
    uint16_t kind;  // BUILTIN or GETLINE
};
inline constexpr unsigned BUILTIN_FUNCTION_COUNT = 24;
extern const builtin_name builtin_function_names[BUILTIN_FUNCTION_COUNT];
void create_builtin_functions(const builtin_handler *handlers);
// The built-in variables in their order; FS receives fs_text through
// assigncell.  ARGC/ARGV contents are the driver's.
void create_builtin_variables(const char *fs_text);
// Everything that exists before a program is read, in the order above:
// the shared cells, the built-in functions, the keywords, the variables.
void create_startup_symbols(const builtin_handler *handlers, const char *fs_text);

// Frees every symbol, node and constant (tests and fuzzing start again).
void reset_symbol_table();

// ---------------------------------------------------------------------------
// Values.

// Options of make_string.
enum : unsigned {
    S_COPY = 1,      // copy the text into storage the cell owns
    S_ADOPT = 2,     // the cell takes ownership of malloc'd text
    S_CLASSIFY = 4,  // set the numeric marks with classify
};

cell *make_int(int32_t value);
cell *make_real(double value);
cell *make_string(const char *text, uint32_t length, unsigned options);

// A new cell of `kind` with V_EXPR set (nodes) or a value cell: before
// running it is permanent, while running it is a temporary.
cell *new_cell(uint16_t kind);

// V_STR, V_STR|V_INTLIKE or V_STR|V_REALLIKE for the text.
uint16_t classify(const char *text, std::size_t length);

// Conversions.  Nodes (V_EXPR) are evaluated first, PARAM cells replaced by
// their binding.  exprstring's text lives in the conversion buffer when the
// value is a number (valid until the next conversion of a number).
int32_t exprint(cell *c);
double exprreal(cell *c);
const char *exprstring(cell *c, uint32_t *length = nullptr);
// The same conversions on a cell that is already a value (VALUE or VAR).
int32_t value_int(const cell *c);
double value_real(const cell *c);
const char *value_string(const cell *c, uint32_t *length = nullptr);
// Text of a number in the conversion buffer.
const char *int_text(int32_t value, uint32_t *length);
const char *real_text(double value, uint32_t *length);
// String-to-number rules (base-10 strtol clamped to 32 bits; strtod).
int32_t text_to_int(const char *text, std::size_t length);
double text_to_real(const char *text, std::size_t length);

// Resolves a cell to a value: evaluates nodes, follows PARAM bindings.
// `operation` names the caller in the internal error message.
cell *resolve_value(cell *c, const char *operation);

// Stores a copy of src's value into dest (RS and FS side effects).
cell *assigncell(cell *dest, cell *src);
// Copies `length` bytes, at most 16, without a call; every byte is read
// before any is written, so the two may overlap.
inline void copy_short_text(char *to, const char *from, uint32_t length) {
    if (length >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else if (length) {
        char first = from[0], middle = from[length / 2], last = from[length - 1];
        to[0] = first;
        to[length / 2] = middle;
        to[length - 1] = last;
    }
}
// Copies `length` bytes, short ones without a call (the two do not overlap).
inline void copy_text_bytes(char *to, const char *from, uint32_t length) {
    if (length <= 16)
        copy_short_text(to, from, length);
    else
        std::memcpy(to, from, length);
}

// Whether dest owns a text with room for `length` bytes and a NUL.
inline bool owned_text_has_room(const cell *dest, uint32_t length) {
    return (dest->flags & (V_STR | V_OWNED)) == (V_STR | V_OWNED) &&
           (length <= dest->length || malloc_usable_size(dest->value.sval) > length);
}

// Sets dest to a copy of `length` bytes at `text` as a plain string (not
// classified), reusing its owned text when that has room, as assigncell
// does.  A short text that fits where dest's own text is (split's fields,
// stored into the elements of the last split) is copied inline.
void store_text_copy(cell *dest, const char *text, uint32_t length);
inline void store_plain_text(cell *dest, const char *text, uint32_t length) {
    if (length > 16 || !owned_text_has_room(dest, length)) {
        store_text_copy(dest, text, length);
        return;
    }
    char *to = dest->value.sval;
    copy_short_text(to, text, length);
    to[length] = '\0';
    dest->length = length;
    dest->flags = (dest->flags & (V_SPECIAL | V_LINKED)) | V_STR | V_OWNED;
}
// Frees dest's owned text (if any) and clears V_OWNED.
void release_text(cell *c);

// ---------------------------------------------------------------------------
// Arrays.

// The name of array[subscripts]: array name, "[", subscript texts joined by
// SUBSEP.  The text lives in a static buffer until the next call.
const char *elemname(cell *array, cell *subscripts, uint32_t *length);
// The array an operand stands for: PARAM bindings followed, a never-assigned
// variable turned into an ARRAY; else "scalar ... cannot be used as array".
cell *array_operand(cell *operand);
enum element_mode { ELEMENT_REFERENCE, ELEMENT_TEST };
// INDEX and IN: the element (created and linked), or the true/false cell.
cell *element_reference(cell *array, cell *subscripts, element_mode mode);
// The element of `array` whose subscript text is `key` (created and linked).
cell *element_for_key(cell *array, const char *key, uint32_t length);
// Refills an array with the elements 1, 2, ... (split): the array is
// emptied, and element(k) asked for k = 1, 2, ... in turn gives each
// element as if it had been created anew, taking over an old element of
// that subscript where there is one; finish() deletes the old elements not
// taken over.  The result is that of deleting every element first.
class element_refill {
public:
    explicit element_refill(cell *array);
    ~element_refill() { finish(); }
    element_refill(const element_refill &) = delete;
    element_refill &operator=(const element_refill &) = delete;
    cell *element(uint32_t k) {
        if (k <= in_place_count_) {
            made_ = k;
            return in_place_[k - 1];
        }
        return new_element(k);
    }
    void finish();

private:
    cell *new_element(uint32_t k);

    cell *array_;
    // While the old elements are used in place: they are in_place_[0 ..
    // in_place_count_ - 1] (null and 0 otherwise).
    cell **in_place_ = nullptr;
    uint32_t in_place_count_ = 0;
    uint32_t old_count_ = 0;   // old elements 1 .. old_count_ can be taken over
    uint32_t made_ = 0;        // elements 1 .. made_ given out
    bool foreign_ = false;     // an element given out is on another array's list
};
// Makes the array's list hold `count` (at least 1) elements in that order.
void relink_elements(cell *array, cell **elements, std::size_t count);
// The key of an element (its name without "array[").
const char *element_key(const cell *array, const cell *element, uint32_t *length);
void delete_element(cell *element);
void delete_all_elements(cell *array);
// Retired elements wait on a list, oldest first (through right and
// element_prev, which no list of an array uses then).  Removing the oldest
// from the symbol table returns false when there is none.
extern cell *oldest_retired;
bool remove_oldest_retired();
// Empties that list without looking at it (everything is being freed).
void forget_retired_elements();
// A retired element (kind RETIRED) becomes a VAR again where a new symbol
// of its name would be; without keep_text it holds the never-assigned
// value, with it the owned text it kept (the caller overwrites it).
void revive_element(cell *element, bool keep_text);
// An element leaves the table of the array that indexes it (before it is
// removed from the symbol table); returns the number its name ends in.
name_number forget_indexed_element(cell *element);
// Frees an array's table without looking at its elements (everything is
// being freed).
void free_element_table(cell *array);

// ---------------------------------------------------------------------------
// Temporaries.

// Frees the owned texts and compiled expressions of the temporaries made
// since the last release and resets the pool; nothing while hold_count != 0.
void release_temporaries();
// Pool cells in use and the cells allocated after it ran out (read inline
// before every statement).
extern unsigned temporary_pool_used;
extern cell *temporary_overflow_list;
inline bool temporaries_overflowed() { return temporary_overflow_list != nullptr; }
// A quarter of the pool or more is in use (or it overflowed).
inline bool temporaries_piling_up() {
    return temporary_pool_used >= TEMPORARY_POOL_SIZE / 4 || temporary_overflow_list != nullptr;
}
extern int hold_count;

// Borrowed texts (borrowed_texts.cpp).  A temporary made over text in a
// buffer that later steps rewrite (the record, the fields) is noted as a
// borrower.  Before bytes in [begin, end) change, the owner of the buffer
// either has every borrower whose text (or its terminator) lies there take
// a private copy, or, when texts_borrowed_from says some value uses them,
// leaves those bytes alone.  Borrowers are forgotten when the temporaries
// are released and between top-level statements, when none can be in use.
struct borrower_list {
    cell **items = nullptr;
    unsigned count = 0, capacity = 0;
};
extern borrower_list borrowers;
void grow_borrower_list();
inline void note_borrowed_text(cell *value) {
    if (borrowers.count == borrowers.capacity)
        grow_borrower_list();
    borrowers.items[borrowers.count++] = value;
}
inline void forget_borrowed_texts() { borrowers.count = 0; }
bool texts_borrowed_from(const char *begin, const char *end);
void copy_borrowed_texts(const char *begin, const char *end);

// ---------------------------------------------------------------------------
// Services the interpreter installs at start-up (null: not installed).

// Evaluates a node (exprreduce).
extern cell *(*evaluate_node)(cell *node);
// RS was assigned: select the record reader by its text.
extern void (*record_separator_changed)(const char *text, uint32_t length);
// FS was assigned: select the field splitter (and compile the expression).
extern void (*field_separator_changed)(const char *text, uint32_t length);

// ---------------------------------------------------------------------------
// Run state read by the values and the diagnostics (set by the driver and
// the evaluator).

extern bool running;          // execution has started
extern uint16_t phase;        // BEGIN, END or 0
extern cell *current_node;    // the node the evaluator entered most recently

// ---------------------------------------------------------------------------
// Diagnostics.

[[noreturn]] void report_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void report_syserror(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text form of a character code: ^X, the character, or \ooo.
const char *printable_char(int c);
// When set, the fatal routines call this instead of ending the process
// (tests and fuzzing: it throws or jumps back to the caller).
extern void (*fatal_exit_hook)(int status);
// Ends the process with the status (through the hook when one is set).
[[noreturn]] void fatal_exit(int status);

// ---------------------------------------------------------------------------
// Lexer and program source.

int next_token();
extern cell *token_value;            // semantic value of the last token

extern uint16_t last_token;
extern uint16_t pending_token;
extern int regex_pending;            // delimiter of a literal due next, or 0
extern bool after_operand;
extern bool in_print;
extern bool in_params;
extern int16_t paren_depth, brace_depth, bracket_depth;
extern bool nf_referenced, environ_referenced;
extern char literal_buffer[LITERAL_BUFFER_SIZE];  // at run time: the record

extern const char *source_name;
extern unsigned line_number;

// Program source: -f files in order, or the command-line text.
void add_script_file(const char *name);
void set_program_text(const char *text);  // source_name "[command line]"
int read_program_char();
void unread_program_char(int c);
// Resets the lexer and program-source state to that of program start.
void reset_lexer();

// The keyword table, in its order.
struct keyword_entry {
    const char *name;
    uint16_t token;
};
inline constexpr unsigned KEYWORD_COUNT = 18;
extern const keyword_entry keyword_table[KEYWORD_COUNT];

// ---------------------------------------------------------------------------
// Parser and syntax tree.

cell *make_node(uint16_t kind, cell *left, cell *right);
void parse_program();
cell *rewrite_lists(cell *node);
extern cell *program_tree;           // LIST chain of PACT nodes, a PACT, or null
extern uint16_t main_item_count;     // items that need input
