// The lexer's scanners for numbers and literals.
#pragma once

#include "tewl/base/cell.h"

// A number starting with `first` (a digit or '.'): CONSTANT with the value
// cell in token_value, or INVALID_DOT for a lone '.'.
int scan_number(int first);
// A string literal after its opening '"': CONSTANT with a string cell.
int scan_string();
// The body of a regular-expression literal up to `delimiter`, compiled: the
// REGEX node.
cell *scan_regex_literal(int delimiter);
