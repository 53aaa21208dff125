#!/usr/bin/env python3
"""Makes the LALR(1) tables of tewl's parser.

The grammar, its precedences and the names of its rules live here; the
output is tewl/syntax/parser_tables.{h,cpp}, committed with the sources, so
that building tewl needs no parser generator.  Conflicts are resolved the
classic yacc way: by precedence and associativity where both the rule and
the token have one, otherwise in favour of shifting (shift/reduce) or of the
earlier rule (reduce/reduce).  Every state that has reductions reduces by
its most frequent one on any token it cannot shift.

Run:  python3 tewl/syntax/grammar/make_tables.py [output-directory]
"""
import os
import re
import sys
from collections import OrderedDict

# The terminals of the grammar.  Their codes are the lexer's, read from the
# one place that defines them, tewl/base/tokens.h.
TERMINALS = [
    'END_OF_INPUT', 'PIPEIN_BAR', 'FUNC_NAME', 'IN', 'CONCAT', 'AND', 'OR', 'POW', 'QUEST',
    'EQ', 'NE', 'GE', 'LE', 'INCR', 'DECR', 'GETLINE', 'BUILTIN', 'NOMATCH', 'ASSIGN',
    'PRINT', 'PRINTF', 'EXIT', 'RETURN', 'BREAK', 'CONTINUE', 'NEXT', 'DELETE', 'WHILE',
    'DO', 'FOR', 'IF', 'CONSTANT', 'NAME', 'FUNC', 'BEGIN', 'END', 'ELSE', 'COMMA',
    'PIPEOUT', 'TOFILE', 'APPENDFILE', 'ADD_ASSIGN', 'SUB_ASSIGN', 'MUL_ASSIGN',
    'DIV_ASSIGN', 'MOD_ASSIGN', 'XOR_ASSIGN', 'POW_ASSIGN', 'COLON', 'ERE',
]
TOKENS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             '..', '..', 'base', 'tokens.h')


def token_codes(path):
    """The entries "NAME = code," and "NAME = OTHER," of the header's enum."""
    codes = {}
    with open(path) as f:
        for line in f:
            m = re.match(r'\s*([A-Z_][A-Z_0-9]*)\s*=\s*([0-9]+|[A-Z_][A-Z_0-9]*)\s*,', line)
            if m:
                value = m.group(2)
                codes[m.group(1)] = int(value) if value.isdigit() else codes[value]
    return codes


CODES = token_codes(TOKENS_HEADER)
TOKENS = OrderedDict((name, CODES[name]) for name in TERMINALS)
for ch in "!$%()*+-/;<>[]^{}~":
    TOKENS["'%s'" % ch] = ord(ch)
TOKENS['UNARY'] = None  # precedence only

# Loosest first.
PRECEDENCE = [
    ('left', ['PIPEIN_BAR']),
    ('right', ['ASSIGN', 'ADD_ASSIGN', 'SUB_ASSIGN', 'MUL_ASSIGN', 'DIV_ASSIGN', 'MOD_ASSIGN',
               'XOR_ASSIGN', 'POW_ASSIGN']),
    ('right', ['QUEST', 'COLON']),
    ('left', ['OR']),
    ('left', ['AND']),
    ('left', ['IN']),
    ("left", ["'^'"]),
    ('left', ["'~'", 'NOMATCH']),
    ('left', ["'<'", 'LE', "'>'", 'GE', 'EQ', 'NE']),
    ('left', ['CONCAT']),
    ('left', ["'+'", "'-'"]),
    ('left', ["'*'", "'/'", "'%'"]),
    ('right', ["'!'", 'UNARY']),
    ('right', ['POW']),
    ('left', ['INCR', 'DECR', "'$'"]),
]

# (rule name, left side, right side, %prec token or None)
RULES = []


def rule(name, lhs, rhs, prec=None):
    RULES.append((name, lhs, rhs.split(), prec))


rule('PROGRAM', 'program', 'item_list')
rule('ITEMS_ONE', 'item_list', 'item')
rule('ITEMS_MORE', 'item_list', "item ';' item_list")
rule('ITEM_ACTION', 'item', "pattern '{' statement_list '}'")
rule('ITEM_MAIN_ACTION', 'item', "'{' statement_list '}'")
rule('ITEM_PATTERN_ONLY', 'item', 'pattern')
rule('ITEM_FUNCTION', 'item', 'function_def')
rule('ITEM_REDEFINED', 'item', 'FUNC FUNC_NAME')
rule('ITEM_EMPTY', 'item', '')
rule('PATTERN_SIMPLE', 'pattern', 'simple_pattern')
rule('PATTERN_RANGE', 'pattern', 'expr COMMA expr')
rule('PATTERN_BEGIN', 'simple_pattern', 'BEGIN')
rule('PATTERN_END', 'simple_pattern', 'END')
rule('PATTERN_EXPR', 'simple_pattern', 'expr')
rule('FUNCTION_DEF', 'function_def',
     "FUNC NAME func_head '(' param_list ')' params_end '{' statement_list body_end '}'")
rule('PARAMS_NONE', 'param_list', '')
rule('PARAMS_SOME', 'param_list', 'name_list')
rule('NAMES_ONE', 'name_list', 'name')
rule('NAMES_MORE', 'name_list', 'name COMMA name_list')
rule('OPT_EXPRS_SOME', 'opt_expr_list', 'expr_list')
rule('OPT_EXPRS_NONE', 'opt_expr_list', '')
rule('EXPRS_ONE', 'expr_list', 'expr')
rule('EXPRS_MORE', 'expr_list', 'expr COMMA expr_list')
rule('OPT_EXPR_SOME', 'opt_expr', 'expr')
rule('OPT_EXPR_NONE', 'opt_expr', '')
BINARY = [('ADD', "'+'"), ('SUB', "'-'"), ('MUL', "'*'"), ('DIV', "'/'"), ('MOD', "'%'"),
          ('XOR', "'^'"), ('POW', 'POW'), ('AND', 'AND'), ('OR', 'OR'), ('EQ', 'EQ'),
          ('NE', 'NE'), ('GE', 'GE'), ('LE', 'LE'), ('GT', "'>'"), ('LT', "'<'"),
          ('MATCH', "'~'"), ('NOMATCH', 'NOMATCH'), ('CONCAT', 'CONCAT')]
for kind, token in BINARY:
    rule('BINARY_' + kind, 'expr', 'expr %s expr' % token)
rule('CONDITIONAL', 'expr', 'expr QUEST expr COLON expr')
rule('REGEX_LITERAL', 'expr', "'/' regex_start ERE '/'")
rule('NOT', 'expr', "'!' expr")
rule('UNARY_PLUS', 'expr', "'+' expr", 'UNARY')
rule('UNARY_MINUS', 'expr', "'-' expr", 'UNARY')
rule('GROUP', 'expr', "'(' expr ')' group_end")
rule('ASSIGN', 'expr', 'lvalue ASSIGN expr')
COMPOUND = [('ADD', 'ADD_ASSIGN'), ('SUB', 'SUB_ASSIGN'), ('MUL', 'MUL_ASSIGN'),
            ('DIV', 'DIV_ASSIGN'), ('MOD', 'MOD_ASSIGN'), ('XOR', 'XOR_ASSIGN'),
            ('POW', 'POW_ASSIGN')]
for kind, token in COMPOUND:
    rule('COMPOUND_' + kind, 'expr', 'lvalue %s expr' % token)
rule('PRE_INCR', 'expr', 'INCR lvalue')
rule('PRE_DECR', 'expr', 'DECR lvalue')
rule('POST_INCR', 'expr', 'lvalue INCR')
rule('POST_DECR', 'expr', 'lvalue DECR')
rule('IN_ONE', 'expr', 'expr IN name')
rule('IN_LIST', 'expr', "'(' expr_list ')' IN name")
rule('BUILTIN_BARE', 'expr', 'BUILTIN')
rule('BUILTIN_CALL', 'expr', "BUILTIN '(' opt_expr_list ')' group_end")
rule('FUNCTION_CALL', 'expr', "FUNC_NAME '(' opt_expr_list ')' group_end")
rule('NAME_CALL', 'expr', "NAME '(' opt_expr_list ')' group_end")
rule('EXPR_GETLINE', 'expr', 'getline_expr')
rule('EXPR_LVALUE', 'expr', 'lvalue')
rule('EXPR_CONSTANT', 'expr', 'constant')
rule('FIELD_LVALUE', 'lvalue', "'$' lvalue")
rule('FIELD_CONSTANT', 'lvalue', "'$' constant")
rule('FIELD_GROUP', 'lvalue', "'$' '(' expr ')' group_end")
rule('LVALUE_NAME', 'lvalue', 'name')
rule('LVALUE_INDEX', 'lvalue', "name '[' expr_list ']'")
rule('NAME', 'name', 'NAME')
rule('CONSTANT', 'constant', 'CONSTANT')
rule('FOR', 'statement', "FOR '(' opt_expr ';' opt_expr ';' opt_expr ')' statement")
rule('FOR_IN', 'statement', "FOR '(' name IN name ')' statement")
rule('WHILE', 'statement', "WHILE '(' expr ')' statement")
rule('DO', 'statement', "DO statement WHILE '(' expr ')'")
rule('IF_ELSE', 'statement', "IF '(' expr ')' statement ELSE statement")
rule('IF', 'statement', "IF '(' expr ')' statement")
rule('CONTINUE', 'statement', "CONTINUE ';'")
rule('BREAK', 'statement', "BREAK ';'")
rule('NEXT', 'statement', "NEXT ';'")
rule('DELETE', 'statement', "DELETE lvalue ';'")
rule('RETURN', 'statement', "RETURN opt_expr ';'")
rule('EXIT', 'statement', "EXIT opt_expr ';'")
rule('PRINT', 'statement', "PRINT opt_expr_list output_redirection ';'")
rule('PRINT_PARENS', 'statement', "PRINT '(' expr_list ')' output_redirection ';'")
rule('PRINTF', 'statement', "PRINTF expr_list output_redirection ';'")
rule('PRINTF_PARENS', 'statement', "PRINTF '(' expr_list ')' output_redirection ';'")
rule('EXPR_STATEMENT', 'statement', "expr ';'")
rule('EMPTY_STATEMENT', 'statement', "';'")
rule('BLOCK', 'statement', "'{' statement_list '}'")
rule('STATEMENTS_ONE', 'statement_list', 'statement')
rule('STATEMENTS_MORE', 'statement_list', 'statement_list statement')
rule('TO_FILE', 'output_redirection', 'TOFILE expr')
rule('APPEND_FILE', 'output_redirection', 'APPENDFILE expr')
rule('PIPE_OUT', 'output_redirection', 'PIPEOUT expr')
rule('NO_REDIRECTION', 'output_redirection', '')
rule('GETLINE_PLAIN', 'getline_expr', 'GETLINE opt_lvalue')
rule('GETLINE_PIPE', 'getline_expr', 'expr PIPEIN_BAR GETLINE opt_lvalue')
rule('GETLINE_FILE', 'getline_expr', "GETLINE opt_lvalue '<' expr")
rule('OPT_LVALUE_SOME', 'opt_lvalue', 'lvalue')
rule('OPT_LVALUE_NONE', 'opt_lvalue', '')
rule('REGEX_START', 'regex_start', '')
rule('FUNC_HEAD', 'func_head', '')
rule('PARAMS_END', 'params_end', '')
rule('BODY_END', 'body_end', '')
rule('GROUP_END', 'group_end', '')

START = 'program'
EOF_TOKEN = 'END_OF_INPUT'


def build():
    grammar = [('ACCEPT', '$accept', [START, EOF_TOKEN], None)] + RULES
    nonterminals = list(OrderedDict.fromkeys(r[1] for r in grammar))
    terminals = [t for t in TOKENS if TOKENS[t] is not None]
    for r in grammar:
        for s in r[2]:
            if s not in nonterminals and s not in TOKENS:
                sys.exit('unknown symbol %s in rule %s' % (s, r[0]))
    level = {}
    assoc = {}
    for i, (a, toks) in enumerate(PRECEDENCE):
        for t in toks:
            level[t] = i + 1
            assoc[t] = a

    def rule_prec(r):
        if r[3]:
            return level.get(r[3])
        for s in reversed(r[2]):
            if s in TOKENS:
                return level.get(s)
        return None

    by_lhs = {n: [i for i, r in enumerate(grammar) if r[1] == n] for n in nonterminals}

    nullable = set()
    changed = True
    while changed:
        changed = False
        for r in grammar:
            if r[1] not in nullable and all(s in nullable for s in r[2]):
                nullable.add(r[1])
                changed = True
    first = {n: set() for n in nonterminals}
    changed = True
    while changed:
        changed = False
        for r in grammar:
            for s in r[2]:
                add = first[s] if s in first else {s}
                if not add <= first[r[1]]:
                    first[r[1]] |= add
                    changed = True
                if s not in nullable:
                    break

    def first_of(seq, lookahead):
        out = set()
        for s in seq:
            if s in first:
                out |= first[s]
                if s in nullable:
                    continue
            else:
                out.add(s)
            return out
        out.add(lookahead)
        return out

    def closure0(items):
        result = list(items)
        seen = set(items)
        for (ri, dot) in result:
            rhs = grammar[ri][2]
            if dot < len(rhs) and rhs[dot] in by_lhs:
                for rj in by_lhs[rhs[dot]]:
                    if (rj, 0) not in seen:
                        seen.add((rj, 0))
                        result.append((rj, 0))
        return result

    def closure1(items):
        # items: dict (rule, dot) -> set of lookaheads
        result = {k: set(v) for k, v in items.items()}
        work = list(result.keys())
        while work:
            ri, dot = work.pop()
            rhs = grammar[ri][2]
            if dot < len(rhs) and rhs[dot] in by_lhs:
                for la in list(result[(ri, dot)]):
                    f = first_of(rhs[dot + 1:], la)
                    for rj in by_lhs[rhs[dot]]:
                        key = (rj, 0)
                        cur = result.setdefault(key, set())
                        if not f <= cur:
                            cur |= f
                            work.append(key)
        return result

    # LR(0) collection.
    states = [tuple([(0, 0)])]
    index = {states[0]: 0}
    transitions = {}
    i = 0
    while i < len(states):
        kernel = states[i]
        items = closure0(kernel)
        symbols = OrderedDict()
        for (ri, dot) in items:
            rhs = grammar[ri][2]
            if dot < len(rhs):
                symbols.setdefault(rhs[dot], []).append((ri, dot + 1))
        for sym, moved in symbols.items():
            k = tuple(sorted(moved))
            if k not in index:
                index[k] = len(states)
                states.append(k)
            transitions[(i, sym)] = index[k]
        i += 1

    # LALR lookaheads by propagation.
    lookaheads = {(s, item): set() for s, k in enumerate(states) for item in k}
    lookaheads[(0, (0, 0))].add('$none')  # accept item: never reduced by lookahead
    propagate = {key: [] for key in lookaheads}
    for s, kernel in enumerate(states):
        for item in kernel:
            cl = closure1({item: {'#'}})
            for (ri, dot), las in cl.items():
                rhs = grammar[ri][2]
                if dot < len(rhs):
                    target = (transitions[(s, rhs[dot])], (ri, dot + 1))
                    for la in las:
                        if la == '#':
                            propagate[(s, item)].append(target)
                        else:
                            lookaheads[target].add(la)
    changed = True
    while changed:
        changed = False
        for key, targets in propagate.items():
            for t in targets:
                if not lookaheads[key] <= lookaheads[t]:
                    lookaheads[t] |= lookaheads[key]
                    changed = True

    # Actions.
    actions = []
    conflicts = []
    for s, kernel in enumerate(states):
        cl = closure1({item: lookaheads[(s, item)] for item in kernel})
        act = {}
        for (ri, dot), las in cl.items():
            rhs = grammar[ri][2]
            if dot < len(rhs) and rhs[dot] in TOKENS:
                t = rhs[dot]
                if t == EOF_TOKEN and ri == 0:
                    act[t] = ('accept',)
                else:
                    act[t] = ('shift', transitions[(s, t)])
        for (ri, dot), las in sorted(cl.items()):
            rhs = grammar[ri][2]
            if dot != len(rhs) or ri == 0:
                continue
            for la in las:
                if la in ('$none', '#'):
                    continue
                old = act.get(la)
                if old is None:
                    act[la] = ('reduce', ri)
                elif old[0] == 'reduce':
                    if ri < old[1]:
                        act[la] = ('reduce', ri)
                    conflicts.append('state %d: reduce/reduce on %s' % (s, la))
                elif old[0] == 'shift':
                    rp, tp = rule_prec(grammar[ri]), level.get(la)
                    if rp is None or tp is None:
                        conflicts.append('state %d: shift/reduce on %s (rule %s), shift' %
                                         (s, la, grammar[ri][0]))
                    elif tp > rp or (tp == rp and assoc[la] == 'right'):
                        pass
                    elif tp < rp or assoc[la] == 'left':
                        act[la] = ('reduce', ri)
                    else:
                        del act[la]
        actions.append(act)
    return grammar, nonterminals, terminals, states, transitions, actions, conflicts


def emit(outdir):
    grammar, nonterminals, terminals, states, transitions, actions, conflicts = build()
    for c in conflicts:
        print(c, file=sys.stderr)
    nonterm_index = {n: i for i, n in enumerate(nonterminals)}
    term_index = {t: i for i, t in enumerate(terminals)}
    unknown_column = len(terminals)
    ACCEPT = 32767
    action_rows, default_red, no_lookahead, goto_rows = [], [], [], []
    for s, act in enumerate(actions):
        reduces = [a[1] for a in act.values() if a[0] == 'reduce']
        shifts = [a for a in act.values() if a[0] != 'reduce']
        default = 0
        if reduces:
            default = max(sorted(set(reduces)), key=reduces.count)
        default_red.append(default)
        no_lookahead.append(1 if not shifts and len(set(reduces)) == 1 else 0)
        row = [0] * (len(terminals) + 1)
        for t, a in act.items():
            if a[0] == 'shift':
                row[term_index[t]] = a[1] + 1
            elif a[0] == 'accept':
                row[term_index[t]] = ACCEPT
            elif a[1] != default:
                row[term_index[t]] = -a[1]
        action_rows.append(row)
        goto_rows.append([transitions.get((s, n), -1) for n in nonterminals])
    token_map = [unknown_column] * 328
    for t in terminals:
        token_map[TOKENS[t]] = term_index[t]

    def table(values, per_line=16):
        lines = []
        for i in range(0, len(values), per_line):
            lines.append('    ' + ', '.join(str(v) for v in values[i:i + per_line]) + ',')
        return '\n'.join(lines)

    h = []
    h.append('// Generated by tewl/syntax/grammar/make_tables.py; do not edit.')
    h.append('// The LALR(1) tables of the parser and the names of the grammar rules.')
    h.append('#pragma once\n\n#include <cstdint>\n\nnamespace parser_tables {\n')
    h.append('inline constexpr int STATE_COUNT = %d;' % len(states))
    h.append('inline constexpr int TERMINAL_COLUMNS = %d;' % (len(terminals) + 1))
    h.append('inline constexpr int NONTERMINAL_COUNT = %d;' % len(nonterminals))
    h.append('inline constexpr int RULE_COUNT = %d;' % len(grammar))
    h.append('inline constexpr int16_t ACCEPT = %d;' % ACCEPT)
    h.append('\n// Grammar rules, numbered as in the tables.')
    h.append('enum rule : int16_t {')
    for i, r in enumerate(grammar):
        h.append('    RULE_%s = %d,  // %s: %s' % (r[0], i, r[1], ' '.join(r[2]) or '(empty)'))
    h.append('};\n')
    h.append('// Token code (0..327) -> terminal column.')
    h.append('extern const uint8_t terminal_of_token[328];')
    h.append('// action[state][column]: > 0 shift to state-1, < 0 reduce by -rule, ACCEPT,')
    h.append('// 0: the default reduction (or an error when there is none).')
    h.append('extern const int16_t action[STATE_COUNT][TERMINAL_COLUMNS];')
    h.append('extern const int16_t default_reduction[STATE_COUNT];  // rule, 0 for none')
    h.append('extern const uint8_t reduces_without_lookahead[STATE_COUNT];')
    h.append('extern const int16_t goto_state[STATE_COUNT][NONTERMINAL_COUNT];')
    h.append('extern const uint8_t rule_length[RULE_COUNT];')
    h.append('extern const uint8_t rule_lhs[RULE_COUNT];')
    h.append('\n} // namespace parser_tables')
    c = []
    c.append('// Generated by tewl/syntax/grammar/make_tables.py; do not edit.')
    c.append('#include "tewl/syntax/parser_tables.h"\n\nnamespace parser_tables {\n')
    c.append('const uint8_t terminal_of_token[328] = {\n%s\n};\n' % table(token_map))
    c.append('const int16_t action[STATE_COUNT][TERMINAL_COLUMNS] = {')
    for row in action_rows:
        c.append('    {%s},' % ', '.join(str(v) for v in row))
    c.append('};\n')
    c.append('const int16_t default_reduction[STATE_COUNT] = {\n%s\n};\n' % table(default_red))
    c.append('const uint8_t reduces_without_lookahead[STATE_COUNT] = {\n%s\n};\n' %
             table(no_lookahead, 32))
    c.append('const int16_t goto_state[STATE_COUNT][NONTERMINAL_COUNT] = {')
    for row in goto_rows:
        c.append('    {%s},' % ', '.join(str(v) for v in row))
    c.append('};\n')
    c.append('const uint8_t rule_length[RULE_COUNT] = {\n%s\n};\n' %
             table([len(r[2]) for r in grammar]))
    c.append('const uint8_t rule_lhs[RULE_COUNT] = {\n%s\n};\n' %
             table([nonterm_index[r[1]] for r in grammar]))
    c.append('} // namespace parser_tables')
    with open(os.path.join(outdir, 'parser_tables.h'), 'w') as f:
        f.write('\n'.join(h) + '\n')
    with open(os.path.join(outdir, 'parser_tables.cpp'), 'w') as f:
        f.write('\n'.join(c) + '\n')
    print('%d states, %d rules, %d conflicts resolved' % (len(states), len(grammar),
                                                         len(conflicts)), file=sys.stderr)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    emit(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here))
