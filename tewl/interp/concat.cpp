// Concatenation: a chain ((a b) c) d is evaluated from the right, each
// operand's text is kept until the chain is complete, and the result is
// built in one allocation (or added to the new text of a call leftmost in
// the chain).
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "tewl/interp/arith.h"
#include "tewl/interp/interp.h"
#include "tewl/values/storage.h"

namespace {

struct piece {
    std::size_t offset;   // in the collected texts
    uint32_t length;
};

// Collects the texts of the chain's operands right to left into `texts`
// (each copied at once, so evaluating an operand further left can change
// nothing already taken) and their places into `pieces`.  The leftmost
// operand is left for the caller when it is `stop` or, with `leave_call`,
// a call: it is returned (null when every operand was taken).
inline void take_operand_text(cell *operand, text_buffer &texts, text_buffer &pieces) {
    uint32_t length;
    const char *text = operand_text(operand, &length);
    piece p{texts.length, length};
    texts.append(text, length);
    pieces.append(reinterpret_cast<const char *>(&p), sizeof p);
}

cell *collect_operands(cell *node, const cell *stop, bool leave_call, text_buffer &texts,
                       text_buffer &pieces) {
    for (; node->kind == CONCAT; node = node->left)
        take_operand_text(node->right, texts, pieces);
    if (node == stop || (leave_call && node->kind == CALL))
        return node;
    take_operand_text(node, texts, pieces);
    return nullptr;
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

// Results shorter than this are joined on the stack and copied into the
// result, which keeps a short text without an allocation of its own.
constexpr std::size_t SHORT_RESULT = 32;

// A new plain string of `head` (`head_length` bytes) and the collected
// pieces after it.
[[gnu::always_inline]] inline cell *joined_value(const char *head, uint32_t head_length, const text_buffer &texts,
                   const text_buffer &pieces) {
    std::size_t total = head_length + texts.length;
    if (total < SHORT_RESULT) {
        char joined[SHORT_RESULT];
        copy_text_bytes(joined, head, head_length);
        join_pieces(joined + head_length, texts, pieces);
        return make_string(joined, static_cast<uint32_t>(total), S_COPY);
    }
    char *joined = static_cast<char *>(checked_malloc(total + 1));
    if (head_length)
        std::memcpy(joined, head, head_length);
    join_pieces(joined + head_length, texts, pieces);
    joined[total] = '\0';
    return make_string(joined, static_cast<uint32_t>(total), S_ADOPT);
}

// Room for `total` bytes and a terminator in the temporary's text, which
// keeps its first `kept` bytes; null when the temporary's text is neither
// its own nor in its short room.  An owned text grows to twice what it
// needs, so that a value built up by a recursion (each call adding to what
// the one below returned) is copied a logarithmic number of times.
char *room_in_temporary(cell *temporary, std::size_t kept, std::size_t total) {
    char *text = temporary->value.sval;
    if (!(temporary->flags & V_OWNED)) {
        if (text == short_text_room(temporary, total))
            return text;
        char *grown = static_cast<char *>(checked_malloc(total + 1));
        std::memcpy(grown, text, kept);
        temporary->flags |= V_OWNED;
        return grown;
    }
    if (malloc_usable_size(text) > total)
        return text;
    std::size_t capacity = total + 1 < 64 ? 64 : 2 * (total + 1);
    char *grown = static_cast<char *>(std::realloc(text, capacity));
    if (!grown)
        report_error("insufficient memory for string storage");
    return grown;
}

// The collected pieces appended to a call's value when that is a
// temporary string no one else holds: it becomes the chain's result
// (a plain string).  Null for any other value.
cell *appended_to_temporary(cell *value, const text_buffer &texts, const text_buffer &pieces) {
    if (value->kind != VALUE || (value->flags & (V_STR | V_INT | V_REAL | V_EXPR)) != V_STR ||
        !is_known_temporary(value))
        return nullptr;
    std::size_t kept = value->length, total = kept + texts.length;
    char *text = room_in_temporary(value, kept, total);
    join_pieces(text + kept, texts, pieces);
    text[total] = '\0';
    value->value.sval = text;
    value->length = static_cast<uint32_t>(total);
    value->flags = V_STR | (value->flags & V_OWNED);
    return value;
}

} // namespace

// Every operand's text is copied as soon as it is taken, so no operand
// needs the temporaries held while those to its left are evaluated; a
// recursion in an operand can then release the temporaries of its calls
// as it goes.  A call leftmost in the chain is evaluated last, and a new
// string it returns receives the rest of the chain where it is.
cell *concatenation(cell *node) {
    text_buffer texts, pieces;
    cell *call = collect_operands(node, nullptr, true, texts, pieces);
    if (!call)
        return joined_value(nullptr, 0, texts, pieces);
    cell *value = call_result(call);
    if (cell *result = appended_to_temporary(value, texts, pieces))
        return result;
    uint32_t length;
    const char *text = value_string(value, &length);
    return joined_value(text, length, texts, pieces);
}

cell *append_in_place(cell *target, cell *concat) {
    if (leftmost(concat) != target || (target->flags & V_SPECIAL) ||
        (target->flags & (V_STR | V_OWNED)) != (V_STR | V_OWNED))
        return nullptr;
    ++hold_count;
    text_buffer texts, pieces;
    collect_operands(concat, target, false, texts, pieces);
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
