// tewl's front end (tewl/syntax/): reads the program text and builds the
// syntax tree.  The driver names the program source (add_script_file or
// set_program_text) and calls parse_program once; the tree, the function
// definitions (the FUNC node of each CALL symbol) and main_item_count are
// then read-only inputs of the interpreter.  Every error is fatal through
// report_error (tewl/base/diagnostics.h).  Builds on values/ (symbols and
// constants); nothing below it calls into it.
#pragma once

#include <cstdint>

#include "tewl/base/cell.h"
#include "tewl/profile.h"

// Program source: -f files in order, or the command-line text.
void add_script_file(const char *name);
void set_program_text(const char *text);  // source_name "[command line]"
// Resets the lexer and program-source state to that of program start.
void reset_lexer();

// Parses the whole program (does not return on an error).
void parse_program();
extern cell *program_tree;           // LIST chain of PACT nodes, a PACT, or null
extern uint16_t main_item_count;     // items that need input

// A tree node of `kind` built now, on the line being read.
cell *make_node(uint16_t kind, cell *left, cell *right);
// Turns left-nested statement lists into right-nested chains.
cell *rewrite_lists(cell *node);

// The names NF and ENVIRON occur in the program text.
extern bool nf_referenced, environ_referenced;
// The characters of a name, number or literal while it is scanned; at run
// time the interpreter keeps the current record in it.
extern char literal_buffer[LITERAL_BUFFER_SIZE];
