// The optimisation pass: a search, or the '.' of ".*", whose continuation
// must begin with a known character jumps straight to its next occurrence.
// Only speed changes, never the result.
#include "regex/program.h"

namespace {

const re_node *skip_transparent(const re_node *node) {
    while (node && (node->kind == R_NOP || node->kind == R_OPEN || node->kind == R_SAVE ||
                    node->kind == R_RESTORE || node->kind == R_INVALID))
        node = node->next;
    return node;
}

// The character the continuation must begin with, 0 for the end of the
// subject, or -1 when it is not known.
int leading_character(const re_node *node) {
    node = skip_transparent(node);
    if (!node) return -1;
    if (node->kind == R_CHAR) return node->operand.chars[0];
    if (node->kind == R_STRING) return node->operand.text[1];
    if (node->kind == R_EOL) return 0;
    return -1;
}

}  // namespace

void re_optimise(re_node_block *blocks) {
    for (re_node_block *block = blocks; block; block = block->next) {
        for (re_node &node : block->nodes) {
            const re_node *continuation = nullptr;
            uint16_t fast_kind = 0;
            if (node.kind == R_SEARCH) {
                continuation = node.next;
                fast_kind = R_SEARCH_FOR;
            } else if (node.kind == R_ANY && node.next && node.next->kind == R_SPLIT &&
                       node.next->operand.branch == &node) {
                continuation = node.next->next;
                fast_kind = R_ANY_TO;
            }
            if (!continuation) continue;
            int c = leading_character(continuation);
            if (c < 0) continue;
            node.kind = fast_kind;
            node.operand.chars[0] = static_cast<unsigned char>(c);
        }
    }
}

