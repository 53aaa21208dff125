// Syntax-tree nodes and the rewriting of left-nested statement lists into
// right-nested chains.
#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/syntax/syntax.h"
#include "tewl/syntax/lexer.h"

cell *make_node(uint16_t kind, cell *left, cell *right) {
    cell *node = new_cell(kind);
    node->flags = V_EXPR;
    node->left = left;
    node->right = right;
    node->line = static_cast<uint16_t>(line_number);
    return node;
}

namespace {

bool is_list(const cell *c) { return c && c->kind == LIST && (c->flags & V_EXPR); }

// Statement lists occur only in statement positions; expressions hold no
// list that needs rewriting, so the walk stays out of them.  That keeps the
// recursion as deep as the statement nesting, which the parser stack bounds.
bool may_hold_statements(const cell *c) {
    switch (c->kind) {
    case LIST: case PACT: case FUNC: case IF: case ELSE:
    case WHILE: case DO: case FOR: case FORIN:
        return true;
    default:
        return false;
    }
}

void rewrite_child(cell *&child) { child = rewrite_lists(child); }

} // namespace

cell *rewrite_lists(cell *node) {
    if (!node || !(node->flags & V_EXPR) || !may_hold_statements(node))
        return node;
    if (node->kind != LIST) {
        rewrite_child(node->right);
        if (node->kind == ELSE)
            rewrite_child(node->left);
        return node;
    }
    rewrite_child(node->right);
    // LIST(LIST(a, b), c) becomes LIST(a, LIST(b, c)): the inner chain's last
    // link takes the node's right part behind it.
    while (is_list(node->left)) {
        cell *inner = node->left;
        rewrite_child(inner->right);
        cell *last = inner;
        while (is_list(last->right))
            last = last->right;
        node->left = last->right;
        last->right = node;
        node = inner;
    }
    rewrite_child(node->left);
    return node;
}
