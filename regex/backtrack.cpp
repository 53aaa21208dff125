// The backtracking matcher: runs the node program at one position after
// another, keeping the alternatives still to try on an explicit stack that
// grows as needed (up to a generous bound).
#include "regex/engines.h"

#include <cstring>
#include <vector>

namespace {

// Searches the node program depth first. re_backtrack clears the caller's positions and starts one
// backtrack_run, which follows nodes from the start of the subject, pushes an entry for each
// choice it puts off and pops the newest when a step fails. Groups are written straight into the
// caller's array and undone through R_RESTORE entries. The limits and the exhaustion count are
// kept for the whole file, and reaching a limit during the search ends it with RE_INTERNAL.
re_backtrack_limits limits = {1u << 20, 64u << 20};  // 32 MB of stack, well under a second
size_t exhaustions = 0;

// A backtrack entry: where to continue, and for R_RESTORE the positions
// to put back.
struct backtrack_entry {
    const re_node *node;
    const char *position;
    const char *saved_start;
    const char *saved_end;
};

// Pushed before anything else, so it is the last entry popped; its zero flag turns running out of
// alternatives into RE_NOMATCH.
const re_node bottom_node = {R_END, nullptr, {0}};

struct backtrack_run {
    const re_subject &subject;
    int count;
    re_position *positions;
    std::vector<backtrack_entry> stack;

    bool push(const re_node *node, const char *position, const char *start = nullptr,
              const char *end = nullptr) {
        if (stack.size() >= limits.max_stack) return ++exhaustions, false;
        stack.push_back({node, position, start, end});
        return true;
    }

    // Groups the caller has no room for are matched but not recorded: with count 1 only group 0 is
    // kept.
    bool in_range(uint16_t group) const { return group < count; }

    // Steps over `length` bytes equal to `text`, if they are there.
    bool step_over(const char *&p, const void *text, size_t length) const {
        if (static_cast<size_t>(subject.end - p) < length || memcmp(p, text, length) != 0) return false;
        p += length;
        return true;
    }

    const char *find(const char *from, unsigned char c) const {
        // A zero c stands for the end of the subject, not for a NUL byte to look for; a null
        // result means c is absent.
        if (c == 0) return subject.end;
        return static_cast<const char *>(memchr(from, c, static_cast<size_t>(subject.end - from)));
    }

    int run(const re_node *program);
};

int backtrack_run::run(const re_node *program) {
    const re_node *node = program;
    const char *p = subject.begin;
    const char *end = subject.end;
    size_t steps = 0;
    stack.reserve(64);
    push(&bottom_node, p);
    for (;;) {
        // Counts every node visited, retries included, which bounds patterns whose alternatives
        // multiply.
        if (++steps > limits.max_steps) return ++exhaustions, RE_INTERNAL;
        bool advance = true;  // false: backtrack
        switch (node->kind) {
        case R_END:
            return node->operand.flag ? RE_OK : RE_NOMATCH;
        case R_BOL:
            advance = p == subject.begin && !(subject.options & RE_NOTBOL);
            break;
        case R_EOL:
            advance = p == end && !(subject.options & RE_NOTEOL);
            break;
        case R_ANY:
            advance = p < end && ++p;
            break;
        case R_ANY_TO:
            // When the byte is not found p becomes null, and backtracking then reloads it from the
            // popped entry. In abxc with 'c' as the target, p goes from offset 0 straight to 3.
            advance = p < end && (p = find(p + 1, node->operand.chars[0])) != nullptr;
            break;
        case R_SET:
            advance = p < end && re_set_has(node->operand.set, static_cast<unsigned char>(*p)) && ++p;
            break;
        case R_NSET:
            advance = p < end && !re_set_has(node->operand.set, static_cast<unsigned char>(*p)) && ++p;
            break;
        case R_SPLIT:
            if (!push(node->next, p)) return RE_INTERNAL;
            node = node->operand.branch;
            continue;
        case R_FAIL:
            advance = false;
            break;
        case R_NOP:
            break;
        case R_CHAR:
            advance = step_over(p, node->operand.chars, 1);
            break;
        case R_STRING:
            advance = step_over(p, node->operand.text + 1, node->operand.text[0]);
            break;
        case R_CHAR2:
            advance = p < end && (*p == static_cast<char>(node->operand.chars[0]) ||
                                  *p == static_cast<char>(node->operand.chars[1])) && ++p;
            break;
        case R_OPEN:
            if (in_range(node->operand.group)) positions[node->operand.group].start = p;
            break;
        case R_CLOSE:
            if (in_range(node->operand.group)) positions[node->operand.group].end = p;
            break;
        case R_SAVE: {
            uint16_t group = node->operand.group;
            const re_position saved = in_range(group) ? positions[group] : re_position{nullptr, nullptr};
            // The pushed node is the R_RESTORE, carrying the old positions; matching goes on
            // behind it. If group 1 held 2 to 4 and a later round fails, popping the entry puts 2
            // to 4 back.
            if (!push(node->next, p, saved.start, saved.end)) return RE_INTERNAL;
            node = node->next->next;
            continue;
        }
        case R_BACKREF: {
            // A group that took no part in this path matches nothing here.
            uint16_t group = node->operand.group;
            // count must cover every group referred back to, as the text to compare is read from
            // positions.
            if (!in_range(group)) return RE_INTERNAL;
            const re_position &text = positions[group];
            advance = text.start && text.end &&
                      step_over(p, text.start, static_cast<size_t>(text.end - text.start));
            break;
        }
        case R_SEARCH:
            // The next start goes on the stack before this one is tried, so it lies below all of
            // this one's alternatives and the leftmost match wins. The end itself is tried too,
            // for empty matches.
            if (p < end && !push(node, p + 1)) return RE_INTERNAL;
            break;
        case R_SEARCH_FOR:
            p = find(p, node->operand.chars[0]);
            advance = p != nullptr;
            if (advance && p < end && !push(node, p + 1)) return RE_INTERNAL;
            break;
        default:
            return RE_INTERNAL;
        }
        if (advance) {
            node = node->next;
            continue;
        }
        // Backtrack: pop entries, putting back the positions R_RESTORE saved.
        for (;;) {
            backtrack_entry top = stack.back();
            stack.pop_back();
            if (top.node->kind != R_RESTORE) {
                node = top.node;
                p = top.position;
                break;
            }
            if (in_range(top.node->operand.group))
                positions[top.node->operand.group] = {top.saved_start, top.saved_end};
        }
    }
}

}  // namespace

size_t re_backtrack_exhaustions() { return exhaustions; }

re_backtrack_limits re_set_backtrack_limits(re_backtrack_limits new_limits) {
    re_backtrack_limits old = limits;
    limits = new_limits;
    return old;
}

int re_backtrack(const re_compiled *record, const re_subject &subject, int count,
                 re_position *positions) {
    // R_BACKREF and R_SAVE may read a group before it is set, so all must start as null.
    for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    backtrack_run run{subject, count, positions, {}};
    int result = run.run(record->program);
    // A run that did not succeed can leave positions from an abandoned path.
    if (result != RE_OK)
        for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    return result;
}
