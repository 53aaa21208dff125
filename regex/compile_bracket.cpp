// Bracket expressions: members, ranges, classes and collating elements,
// compiled into a shared character set.
#include "regex/compiler.h"

namespace re_compiler {
namespace {

// One element of a bracket expression: a character, or a class.
struct bracket_element {
    int character = -1;  // -1: a class (not usable as a range endpoint)
};

// Reads "[:name:]", "[.c.]" or "[=c=]" after the '[' and the delimiter.
bool parse_bracket_special(uint8_t bits[32], int delimiter, bracket_element &element) {
    const unsigned char *start = state.cursor;
    while (peek() && !(peek() == delimiter && peek(1) == ']')) {
        if (take() < 0) return false;
    }
    if (!peek()) return fail(RE_EBRACK);
    size_t length = static_cast<size_t>(state.cursor - start);
    state.cursor += 2;
    if (delimiter == ':') {
        if (!re_add_class(bits, reinterpret_cast<const char *>(start), length)) return fail(RE_ECTYPE);
        element.character = -1;
        return true;
    }
    if (length != 1) return fail(RE_ECOLLATE);
    element.character = start[0];
    return true;
}

// Reads one element; adds a class to the set at once.
bool parse_bracket_element(uint8_t bits[32], bracket_element &element) {
    if (peek() == '[' && (peek(1) == ':' || peek(1) == '.' || peek(1) == '=')) {
        state.cursor++;
        int delimiter = take();
        return parse_bracket_special(bits, delimiter, element);
    }
    int c = take();
    if (c < 0) return false;
    element.character = c;
    return true;
}

}  // namespace

bool parse_bracket(fragment &out) {
    uint8_t bits[32] = {};
    bool negated = false;
    if (peek() == '^') {
        negated = true;
        take();
    }
    if (peek() == ']' || peek() == '-') add_member(bits, take());
    while (peek() != ']') {
        if (!peek()) return fail(RE_EBRACK);
        bracket_element low;
        if (!parse_bracket_element(bits, low)) return false;
        while (peek() == '-' && peek(1) != ']' && peek(1) != 0) {
            take();
            bracket_element high;
            if (!parse_bracket_element(bits, high)) return false;
            if (low.character < 0 || high.character < 0 || high.character < low.character)
                return fail(RE_ERANGE);
            for (int c = low.character; c <= high.character; ++c) add_member(bits, c);
            low = high;
        }
        if (low.character >= 0) add_member(bits, low.character);
    }
    take();
    re_set_entry *set = re_share_set(bits);
    if (!set) return fail(RE_ESPACE);
    re_node *node = new_node(negated ? R_NSET : R_SET);
    if (!node) {
        re_release_set(set);
        return false;
    }
    node->operand.set = set;
    out = single_node(node, true);
    out.single = true;
    return true;
}

}  // namespace re_compiler
