// tewl's base layer: the token codes of the lexer, which are also the node
// kinds of the syntax tree and the kinds of symbols and values, one
// numbering for all.  Defined here once: the parser-table generator
// (tewl/syntax/grammar/make_tables.py) reads its terminals' codes from this
// file.  Codes below 256 are single characters.  Each entry is a line
// "NAME = code," or "NAME = OTHER_NAME," (the generator relies on that form).
#pragma once

#include <cstdint>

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
    PIPEIN_BAR = PIPEIN,  // the bar of cmd | getline
};
