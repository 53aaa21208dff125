// The parser: a table-driven LALR(1) driver over the tables of
// parser_tables.cpp, with the semantic actions that build the tree, steer
// the lexer and count the items that need input.  The state stack has a
// fixed size; a program that would push beyond it is rejected, so no
// program text can exhaust the process's own stack.
#include <initializer_list>
#include <unordered_set>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/syntax/syntax.h"
#include "tewl/syntax/lexer.h"
#include "tewl/syntax/parser_tables.h"

// Turns the token stream of next_token into a tree of cells by shifting tokens and reducing
// grammar rules. parse_program runs the loop, keeping states and values on two parallel stacks,
// and calls reduce_action for each reduction to build a node from the values of the rule's right
// side. Some actions build nothing and instead set flags such as regex_pending and in_params, so
// the moment of their reduction relative to the next token read matters. Main-program items are
// chained in item_root and end up in program_tree; function bodies hang on their function's symbol
// instead.
cell *program_tree;
// Raised for main actions, ranges, expression patterns and END, but not for BEGIN, which runs
// without input.
uint16_t main_item_count;

namespace {

using namespace parser_tables;

// Entry i of both stacks belongs to the same grammar symbol, so they are only changed together,
// through push and depth.
int16_t state_stack[PARSER_STACK_SIZE];
cell *value_stack[PARSER_STACK_SIZE];
int depth;  // entries in use

// The item chain built as the right-recursive item list is reduced.
cell *item_root;

// The symbols read so far as a variable or an array: a name that later
// becomes a function cannot be both (f (2) before f's definition reads f
// as a variable, the blank making it a concatenation with (2)).
std::unordered_set<const cell *> &names_used_as_variables = *new std::unordered_set<const cell *>;

// If the last token was a built-in function's name or getline, that misuse is reported in place of
// the given text, as for "function length(x)".
[[noreturn]] void parse_error(const char *text) {
    if (last_token == BUILTIN || last_token == GETLINE)
        report_error("inappropriate use of reserved %s", "function name");
    report_error("%s", text);
}

void push(int state, cell *value) {
    if (depth >= static_cast<int>(PARSER_STACK_SIZE))
        parse_error("yacc stack overflow");
    state_stack[depth] = static_cast<int16_t>(state);
    value_stack[depth] = value;
    ++depth;
}

// `for (k in a) delete a[k]` deletes the whole array.
bool deletes_each_element(cell *variable, cell *array, cell *body) {
    // Compares cells by identity, so array and subscript must be the very symbols of the loop
    // head. Braces around the delete do not matter, since RULE_BLOCK passes its content through.
    return body && body->kind == DELETE && (body->flags & V_EXPR) && body->left &&
           body->left->kind == INDEX && (body->left->flags & V_EXPR) &&
           body->left->left == array && body->left->right == variable;
}

// Removes the parameter symbols of a function from the table again, so
// that the global names they hid are visible.
void remove_parameters(cell *params) {
    // The list is null, a single symbol, or LIST nodes chained to the right. For (a, b) it is
    // LIST(a, b): a is removed through the link, then b as the bare last element.
    while (params) {
        bool link = params->kind == LIST && (params->flags & V_EXPR);
        cell *param = link ? params->left : params;
        if (param->kind == PARAM)
            remove_symbol(param, false);
        params = link ? params->right : nullptr;
    }
}

bool is_builtin_variable(const cell *symbol) {
    for (const cell *variable : {var_FILENAME, var_NF, var_NR, var_OFS, var_ORS, var_OFMT, var_RS,
                                 var_FNR, var_SUBSEP, var_ARGC, var_FS, var_ARGV, var_ENVIRON, var_SYMTAB})
        if (symbol == variable)
            return true;
    return false;
}

// The function's symbol becomes a function from its header on.  A built-in
// variable keeps its symbol (the interpreter stores into it); the function
// gets a symbol of its own that hides the variable's name in the text.
cell *begin_function(cell *symbol) {
    if (names_used_as_variables.count(symbol))
        report_error("function \"%s\" cannot be used as a variable", symbol_name(symbol));
    if (is_builtin_variable(symbol)) {
        symbol = insert_symbol(CALL, symbol_name(symbol), symbol->name_length);
    } else {
        release_text(symbol);
        symbol->kind = CALL;
    }
    symbol->flags = 0;
    symbol->value.function = nullptr;
    in_params = true;
    return symbol;
}

// The table must follow the numbering of the rules from RULE_BINARY_ADD on: that rule plus 3 gives
// DIV. The same holds for compound_node_kind.
uint16_t binary_node_kind(int rule) {
    static const uint16_t kinds[] = {ADD, SUB, MUL, DIV, MOD, XOR, POW, AND, OR, EQ, NE, GE, LE,
                                     GT, LT, MATCH, NOMATCH, CONCAT};
    return kinds[rule - RULE_BINARY_ADD];
}

uint16_t compound_node_kind(int rule) {
    static const uint16_t kinds[] = {ADD, SUB, MUL, DIV, MOD, XOR, POW};
    return kinds[rule - RULE_COMPOUND_ADD];
}

cell *node(uint16_t kind, cell *left = nullptr, cell *right = nullptr) {
    return make_node(kind, left, right);
}

// The semantic action of `rule`; v[1..n] are the values of its right side,
// v[0] the value below them on the stack.
cell *reduce_action(int rule, cell **v) {
    if (rule >= RULE_BINARY_ADD && rule <= RULE_BINARY_CONCAT)
        return node(binary_node_kind(rule), v[1], v[3]);
    if (rule >= RULE_COMPOUND_ADD && rule <= RULE_COMPOUND_POW)
        return node(ASSIGN, v[1], node(compound_node_kind(rule), v[1], v[3]));
    switch (rule) {
    case RULE_PROGRAM:
        program_tree = rewrite_lists(item_root);
        return nullptr;
    case RULE_ITEMS_ONE:
        item_root = v[1];
        return nullptr;
    case RULE_ITEMS_MORE:
        if (v[1])
            item_root = item_root ? node(LIST, v[1], item_root) : v[1];
        return nullptr;
    case RULE_ITEM_ACTION:
        return node(PACT, v[1], v[3]);
    case RULE_ITEM_MAIN_ACTION:
        ++main_item_count;
        return node(PACT, nullptr, v[2]);
    case RULE_ITEM_PATTERN_ONLY:
        return node(PACT, v[1], node(PRINT));
    case RULE_ITEM_FUNCTION:
    case RULE_ITEM_EMPTY:
        return nullptr;
    case RULE_ITEM_REDEFINED:
        report_error("function \"%s\" redefined", cell_name(v[2]));
    case RULE_PATTERN_RANGE:
        ++main_item_count;
        return node(LIST, v[1], v[3]);
    case RULE_PATTERN_BEGIN:
        return node(BEGIN);
    case RULE_PATTERN_END:
        ++main_item_count;
        return node(END);
    case RULE_PATTERN_EXPR:
        ++main_item_count;
        return v[1];
    case RULE_FUNCTION_DEF:
        v[2]->value.function = node(FUNC, v[5], rewrite_lists(v[9]));
        return nullptr;
    case RULE_NAMES_MORE:
    case RULE_EXPRS_MORE:
        return node(LIST, v[1], v[3]);
    case RULE_PARAMS_NONE:
    case RULE_OPT_EXPRS_NONE:
    case RULE_OPT_EXPR_NONE:
    case RULE_NO_REDIRECTION:
    case RULE_OPT_LVALUE_NONE:
    case RULE_EMPTY_STATEMENT:
        return nullptr;
    case RULE_CONDITIONAL:
        return node(COND, v[1], node(COLON, v[3], v[5]));
    case RULE_REGEX_LITERAL:
        return v[3];
    case RULE_NOT:
        return node(NOT, v[2]);
    case RULE_UNARY_PLUS:
        return v[2];
    case RULE_UNARY_MINUS:
        return node(SUB, false_cell, v[2]);
    case RULE_GROUP:
        return v[2];
    case RULE_ASSIGN:
        return node(ASSIGN, v[1], v[3]);
    case RULE_PRE_INCR:
        return node(ASSIGN, v[2], node(ADD, v[2], true_cell));
    case RULE_PRE_DECR:
        return node(ASSIGN, v[2], node(SUB, v[2], true_cell));
    case RULE_POST_INCR:
        return node(POSTINC, v[1]);
    case RULE_POST_DECR:
        return node(POSTDEC, v[1]);
    case RULE_IN_ONE:
        return node(IN, v[3], v[1]);
    case RULE_IN_LIST:
        return node(IN, v[5], v[2]);
    case RULE_BUILTIN_BARE:
        return node(BUILTIN, v[1]);
    case RULE_BUILTIN_CALL:
        return node(BUILTIN, v[1], v[3]);
    case RULE_FUNCTION_CALL:
    case RULE_NAME_CALL:
        return node(CALL, v[1], v[3]);
    case RULE_FIELD_LVALUE:
    case RULE_FIELD_CONSTANT:
        return node(FIELD, v[2]);
    case RULE_FIELD_GROUP:
        return node(FIELD, v[3]);
    case RULE_LVALUE_INDEX:
        return node(INDEX, v[1], v[3]);
    case RULE_FOR:
        return node(FOR, node(LIST, v[3], node(LIST, v[5], v[7])), v[9]);
    case RULE_FOR_IN:
        if (deletes_each_element(v[3], v[5], v[7]))
            return node(DELETE, v[5]);
        return node(FORIN, node(IN, v[3], v[5]), v[7]);
    case RULE_WHILE:
        return node(WHILE, v[3], v[5]);
    case RULE_DO:
        return node(DO, v[5], v[2]);
    case RULE_IF_ELSE:
        return node(IF, v[3], node(ELSE, v[5], v[7]));
    case RULE_IF:
        return node(IF, v[3], node(ELSE, v[5], nullptr));
    case RULE_CONTINUE:
        return node(CONTINUE);
    case RULE_BREAK:
        return node(BREAK);
    case RULE_NEXT:
        return node(NEXT);
    case RULE_DELETE:
    case RULE_RETURN:
    case RULE_EXIT:
        return node(rule == RULE_DELETE ? DELETE : rule == RULE_RETURN ? RETURN : EXIT, v[2]);
    case RULE_PRINT:
        return node(PRINT, v[2], v[3]);
    case RULE_PRINTF:
        return node(PRINTF, v[2], v[3]);
    case RULE_PRINT_PARENS:
        return node(PRINT, v[3], v[5]);
    case RULE_PRINTF_PARENS:
        return node(PRINTF, v[3], v[5]);
    case RULE_BLOCK:
        return v[2];
    case RULE_STATEMENTS_MORE:
        if (!v[1])
            return v[2];
        return v[2] ? node(LIST, v[1], v[2]) : v[1];
    case RULE_TO_FILE:
        return node(TOFILE, v[2]);
    case RULE_APPEND_FILE:
        return node(APPENDFILE, v[2]);
    case RULE_PIPE_OUT:
        return node(PIPEOUT, v[2]);
    case RULE_GETLINE_PLAIN:
        return node(GETLINE, v[2]);
    case RULE_GETLINE_PIPE:
        return node(GETLINE, v[4], node(PIPEIN, v[1]));
    case RULE_GETLINE_FILE:
        return node(GETLINE, v[2], node(LT, v[4]));
    case RULE_REGEX_START:
        regex_pending = '/';
        return nullptr;
    case RULE_FUNC_HEAD:
        v[0] = begin_function(v[0]);
        return nullptr;
    case RULE_PARAMS_END:
        in_params = false;
        return nullptr;
    case RULE_BODY_END:
        // Below the marker: FUNC NAME func_head '(' param_list ')' params_end '{' statement_list.
        remove_parameters(v[-4]);
        return nullptr;
    case RULE_GROUP_END:
        after_operand = true;
        return nullptr;
    case RULE_NAME:
        if (v[1]->kind != PARAM)
            names_used_as_variables.insert(v[1]);
        return v[1];
    default:
        // Rules that pass the value of their only symbol through.
        return v[1];
    }
}

int terminal_column(int token) {
    if (token < 0 || token >= 328)
        return TERMINAL_COLUMNS - 1;
    return terminal_of_token[token];
}

} // namespace

void parse_program() {
    names_used_as_variables.clear();
    depth = 0;
    item_root = nullptr;
    program_tree = nullptr;
    main_item_count = 0;
    push(0, nullptr);
    int lookahead = -1;
    cell *lookahead_value = nullptr;
    for (;;) {
        int state = state_stack[depth - 1];
        int act;
        if (reduces_without_lookahead[state]) {
            act = -default_reduction[state];
        } else {
            if (lookahead < 0) {
                lookahead = next_token();
                lookahead_value = token_value;
            }
            act = action[state][terminal_column(lookahead)];
            if (act == 0)
                act = -default_reduction[state];
        }
        if (act == ACCEPT) {
            line_number = 0;  // nodes made from now on belong to no line of the text
            return;
        }
        if (act > 0) {
            push(act - 1, lookahead_value);
            lookahead = -1;
            continue;
        }
        if (act == 0)
            parse_error("syntax error");
        int rule = -act;
        int length = rule_length[rule];
        cell *result = reduce_action(rule, &value_stack[depth - length - 1]);
        depth -= length;
        push(goto_state[state_stack[depth - 1]][rule_lhs[rule]], result);
    }
}
