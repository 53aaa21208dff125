// tewl's front end (tewl/syntax/): the lexer and the program source, as the
// parser and the front end's tests see them.  The lexer pulls characters
// through read_program_char and returns token codes (tewl/base/tokens.h),
// steered by the parser through regex_pending, after_operand and in_params.
#pragma once

#include <cstdint>

#include "tewl/base/cell.h"
#include "tewl/profile.h"
#include "tewl/syntax/syntax.h"

int next_token();
extern cell *token_value;            // semantic value of the last token

extern uint16_t last_token;
extern uint16_t pending_token;
extern int regex_pending;            // delimiter of a literal due next, or 0
extern bool after_operand;
extern bool in_print;
extern bool in_params;
extern int16_t paren_depth, brace_depth, bracket_depth;

extern const char *source_name;
extern unsigned line_number;

int read_program_char();
void unread_program_char(int c);
