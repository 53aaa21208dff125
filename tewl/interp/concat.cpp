// Concatenation: a chain ((a b) c) d is evaluated from the right, each
// operand's text is kept until the chain is complete, and the result is
// built in one allocation.
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "tewl/interp/arith.h"
#include "tewl/interp/interp.h"

namespace {

struct piece {
    std::size_t offset;   // in the collected texts
    uint32_t length;
};

// Collects the texts of the chain's operands right to left into `texts`
// (each copied at once, so evaluating an operand further left can change
// nothing already taken) and their places into `pieces`.  With `stop`, the
// leftmost operand equal to it is not evaluated.
void collect_operands(cell *node, const cell *stop, text_buffer &texts, text_buffer &pieces) {
    for (;;) {
        cell *operand = node->kind == CONCAT ? node->right : node;
        if (node->kind != CONCAT && operand == stop)
            return;
        uint32_t length;
        const char *text = operand_text(operand, &length);
        piece p{texts.length, length};
        texts.append(text, length);
        pieces.append(reinterpret_cast<const char *>(&p), sizeof p);
        if (node->kind != CONCAT)
            return;
        node = node->left;
    }
}

// Writes the collected pieces at `out` in source order (left to right).
void join_pieces(char *out, const text_buffer &texts, const text_buffer &pieces) {
    const piece *list = reinterpret_cast<const piece *>(pieces.data);
    for (std::size_t i = pieces.length / sizeof(piece); i-- > 0;) {
        std::memcpy(out, texts.data + list[i].offset, list[i].length);
        out += list[i].length;
    }
}

// The leftmost operand of a chain.
const cell *leftmost(const cell *node) {
    while (node->kind == CONCAT)
        node = node->left;
    return node;
}

} // namespace

// Results shorter than this are joined on the stack and copied into the
// result, which keeps a short text without an allocation of its own.
constexpr std::size_t SHORT_RESULT = 32;

cell *concatenation(cell *node) {
    ++hold_count;
    text_buffer texts, pieces;
    collect_operands(node, nullptr, texts, pieces);
    if (texts.length < SHORT_RESULT) {
        char joined[SHORT_RESULT];
        join_pieces(joined, texts, pieces);
        --hold_count;
        return make_string(joined, static_cast<uint32_t>(texts.length), S_COPY);
    }
    char *joined = static_cast<char *>(std::malloc(texts.length + 1));
    if (!joined)
        report_error("insufficient memory for string storage");
    join_pieces(joined, texts, pieces);
    joined[texts.length] = '\0';
    --hold_count;
    return make_string(joined, static_cast<uint32_t>(texts.length), S_ADOPT);
}

cell *append_in_place(cell *target, cell *concat) {
    if (leftmost(concat) != target || (target->flags & V_SPECIAL) ||
        (target->flags & (V_STR | V_OWNED)) != (V_STR | V_OWNED))
        return nullptr;
    ++hold_count;
    text_buffer texts, pieces;
    collect_operands(concat, target, texts, pieces);
    --hold_count;
    // The operands may have changed the variable: look at it only now.
    if ((target->flags & (V_STR | V_OWNED)) != (V_STR | V_OWNED)) {
        uint32_t length;
        const char *current = value_string(target, &length);
        text_buffer whole;
        whole.append(current, length);
        whole.reserve(texts.length);
        join_pieces(whole.data + whole.length, texts, pieces);
        whole.length += texts.length;
        return assigncell(target, make_string(whole.take_copy(),
                                              static_cast<uint32_t>(whole.length), S_ADOPT));
    }
    std::size_t old_length = target->length, total = old_length + texts.length;
    char *text = target->value.sval;
    if (malloc_usable_size(text) < total + 1) {
        std::size_t capacity = total + 1 < 64 ? 64 : 2 * (total + 1);
        text = static_cast<char *>(std::realloc(text, capacity));
        if (!text)
            report_error("insufficient memory for string storage");
        target->value.sval = text;
    }
    join_pieces(text + old_length, texts, pieces);
    text[total] = '\0';
    target->length = static_cast<uint32_t>(total);
    target->flags = (target->flags & (V_SPECIAL | V_LINKED)) | V_STR | V_OWNED;
    return target;
}
