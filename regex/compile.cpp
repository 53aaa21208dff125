// The compiler: a recursive-descent parser over the pattern that builds the
// program of R_ nodes (bracket expressions in compile_bracket.cpp), then
// the optimisation pass (optimise.cpp) and the fast engines' form.
#include "regex/compiler.h"

#include <cstdlib>
#include <cstring>

namespace re_compiler {

// Turns a pattern into a linked graph of nodes in one pass, with no separate syntax tree.
// re_compile resets this shared state and calls build_program, which descends through
// parse_alternation, parse_sequence and parse_atom; parse_repetition rewires an atom before the
// sequence links it in. Parsers hand back a fragment whose last node is still open, and the caller
// sets its next. Those that return the fragment itself cannot signal failure, so state.error has
// to be checked after them. Nodes belong to the record's blocks whether linked or not, which lets
// re_free release a half-built program.
compiler_state state;

namespace {

// Bounds that keep hostile patterns from exhausting the stack or memory.
constexpr int max_nesting = 1000;
constexpr size_t max_nodes = 1u << 16;
constexpr unsigned max_count = 1u << 20;  // interval counts saturate here
// Intervals multiply the program: their copies of atoms have a budget of
// their own, as the engines' time grows with the program's size.
constexpr size_t max_interval_copies = 2048;

}  // namespace

// The first error is kept, so failures met while the parser unwinds do not hide the cause.
bool fail(int code) {
    if (state.error == RE_OK) state.error = code;
    return false;
}

// Nodes come zeroed, so next starts out null, and they stay in place until re_free. A null result
// means state.error is already set.
re_node *new_node(uint16_t kind) {
    if (state.nodes >= max_nodes) return fail(RE_ESPACE), nullptr;
    if (!state.last_block || state.used_in_block == RE_NODES_PER_BLOCK) {
        auto *block = static_cast<re_node_block *>(calloc(1, sizeof(re_node_block)));
        if (!block) return fail(RE_ESPACE), nullptr;
        if (state.last_block)
            state.last_block->next = block;
        else
            state.record->storage = block;
        state.last_block = block;
        state.used_in_block = 0;
    }
    re_node *node = &state.last_block->nodes[state.used_in_block++];
    ++state.nodes;
    node->kind = kind;
    return node;
}

namespace {

re_node *new_group_node(uint16_t kind, int group) {
    re_node *node = new_node(kind);
    if (node) node->operand.group = static_cast<uint16_t>(group);
    return node;
}

}  // namespace

fragment single_node(re_node *node, bool consumes) {
    fragment f;
    f.first = f.last = node;
    f.consumes = consumes;
    return f;
}

int peek(size_t ahead) {
    // Stops at the terminator: with the cursor on the last byte, peek(2) returns 0 without reading
    // beyond the string.
    for (size_t i = 0; i < ahead; ++i)
        if (!state.cursor[i]) return 0;
    return state.cursor[ahead];
}

int take() {
    int c = *state.cursor;
    // A refused newline stays unread and gives -1, which no pattern byte can equal. At the end,
    // take returns 0 and does not advance.
    if (c == '\n' && !state.newline_ok) return fail(RE_ENEWLINE), -1;
    if (c) ++state.cursor;
    return c;
}

namespace {

bool at_bar() { return state.extended && peek() == '|'; }
bool at_group_close() {
    return state.extended ? peek() == ')' : (peek() == '\\' && peek(1) == ')');
}
// A group closer ends a sequence even outside any group; build_program then finds unread text and
// reports RE_EPAREN.
bool at_sequence_end() { return peek() == 0 || at_bar() || at_group_close(); }

// Bit 0x20 folds upper case onto lower: 'Q' (0x51) becomes 'q' (0x71), while '@' and '[' become
// 0x60 and 0x7B, just outside the range. Codes from 128 up fail the test, so accented letters are
// not folded.
bool is_ascii_letter(int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

}  // namespace

void add_member(uint8_t bits[32], int c) {
    bits[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
    if (state.icase && is_ascii_letter(c)) {
        int other = c ^ 0x20;
        bits[other >> 3] |= static_cast<uint8_t>(1u << (other & 7));
    }
}

namespace {

fragment parse_alternation();

// ---- atoms ----

bool character_atom(fragment &out, int c) {
    // A letter with two cases is not plain_char, so it never joins an R_STRING run, and it offers
    // no required literal.
    if (state.icase && is_ascii_letter(c)) {
        re_node *node = new_node(R_CHAR2);
        if (!node) return false;
        node->operand.chars[0] = static_cast<unsigned char>(c | 0x20);
        node->operand.chars[1] = static_cast<unsigned char>(c & ~0x20);
        out = single_node(node, true);
        out.single = true;
        return true;
    }
    re_node *node = new_node(R_CHAR);
    if (!node) return false;
    node->operand.chars[0] = static_cast<unsigned char>(c);
    out = single_node(node, true);
    out.single = true;
    out.plain_char = true;
    out.required = node;
    return true;
}

bool group_atom(fragment &out) {
    if (++state.depth > max_nesting || state.record->next_group == INT16_MAX) return fail(RE_ESPACE);
    // The number is taken before the body is parsed, so groups count by their opening parenthesis:
    // in (a(b)) the outer one is 1 and the inner one 2.
    int group = state.record->next_group++;
    fragment body = parse_alternation();
    if (state.error) return false;
    if (!at_group_close()) return fail(RE_EPAREN);
    state.cursor += state.extended ? 1 : 2;
    --state.depth;
    if (group <= 9) {
        // Marked only after the body is done, so \1 inside its own group is refused. Groups above
        // 9 cannot be named by one digit and are not recorded.
        state.closed[group] = true;
        state.group_consumes[group] = body.consumes;
    }
    // Without captures the body itself becomes the atom. It is not single, so an interval after a
    // group is refused here just as it is with captures.
    if (state.nosub) {
        out = body;
        out.single = out.plain_char = false;
        return true;
    }
    re_node *save = new_group_node(R_SAVE, group);
    re_node *restore = new_group_node(R_RESTORE, group);
    re_node *open = new_group_node(R_OPEN, group);
    re_node *close = new_group_node(R_CLOSE, group);
    if (!save || !restore || !open || !close) return false;
    save->next = restore;
    restore->next = open;
    open->next = body.first;
    body.last->next = close;
    out = fragment{};
    out.first = save;
    out.last = close;
    out.consumes = body.consumes;
    out.required = body.required;
    return true;
}

bool backref_atom(fragment &out, int digit) {
    int group = digit - '0';
    if (!state.closed[group]) return fail(RE_ESUBREG);
    re_node *node = new_group_node(R_BACKREF, group);
    if (!node) return false;
    // A reference consumes only if its group does: (a)\1* is accepted, while (a*)\1* fails in
    // repeat_star_plus.
    out = single_node(node, state.group_consumes[group]);
    return true;
}

bool escape_atom(fragment &out) {
    take();  // the backslash
    int c = peek();
    if (c == 0) return fail(RE_EESCAPE);
    if (!state.extended && c == '(') {
        take();
        return group_atom(out);
    }
    if (take() < 0) return false;
    // Under nosub there are no group positions to refer to, so \1 to \9 stand for the digits
    // themselves.
    if (c >= '1' && c <= '9' && !state.nosub) return backref_atom(out, c);
    return character_atom(out, c);
}

bool anchor_atom(fragment &out, uint16_t kind) {
    take();
    re_node *node = new_node(kind);
    if (!node) return false;
    out = single_node(node, false);
    return true;
}

bool starts_anchor(bool sequence_start) {
    if (state.extended) return sequence_start;
    // In a basic pattern ^ anchors only as the very first byte, so in \(^a\) it is an ordinary
    // character. An extended pattern also accepts it after a bar or an opening parenthesis.
    return state.cursor == state.pattern;
}

bool ends_anchor() {
    int next = peek(1);
    if (state.extended) return next == 0 || next == ')' || next == '|';
    return next == 0;
}

bool parse_atom(fragment &out, bool sequence_start) {
    int c = peek();
    if (c == '^' && starts_anchor(sequence_start)) return anchor_atom(out, R_BOL);
    if (c == '$' && ends_anchor()) return anchor_atom(out, R_EOL);
    if (c == '\\') return escape_atom(out);
    if (c == '[') {
        take();
        return parse_bracket(out);
    }
    if (c == '.') {
        take();
        re_node *node = new_node(R_ANY);
        if (!node) return false;
        out = single_node(node, true);
        out.single = true;
        return true;
    }
    if (state.extended && c == '(') {
        take();
        return group_atom(out);
    }
    // Operators with no atom before them end up here: a leading * and the second * of a** are
    // ordinary characters.
    if (take() < 0) return false;
    return character_atom(out, c);
}

// ---- repetitions ----

re_node *copy_node(const re_node *model) {
    // The budget is counted over the whole pattern, so several intervals share it.
    if (++state.interval_copies > max_interval_copies) return fail(RE_ESPACE), nullptr;
    re_node *node = new_node(model->kind);
    if (!node) return nullptr;
    node->operand = model->operand;
    // Each set node owns one reference, because re_free releases once per node. Without this the
    // set would be freed while other copies still pointed at it.
    if (model->kind == R_SET || model->kind == R_NSET) ++node->operand.set->references;
    return node;
}

// A*: a split whose branch is A, A looping back; entered at the split
// (star) or at A (plus).
bool repeat_star_plus(fragment &atom, bool plus) {
    // A body that can match nothing could loop without advancing, so (a*)* is an error.
    if (!atom.consumes) return fail(RE_BADRPT);
    re_node *split = new_node(R_SPLIT);
    if (!split) return false;
    // The branch is tried before next, which makes the loop greedy; the split's open next is the
    // way out. In a+ the entry is the atom, so it is passed once before the split is reached.
    split->operand.branch = atom.first;
    atom.last->next = split;
    fragment result;
    result.first = plus ? atom.first : split;
    result.last = split;
    result.consumes = plus;
    // A star may skip the atom, so its literal is no longer certain to occur in a match.
    result.required = plus ? atom.required : nullptr;
    atom = result;
    return true;
}

bool repeat_optional(fragment &atom) {
    re_node *split = new_node(R_SPLIT);
    // The join brings the skipping path and the path through the atom together, giving the
    // fragment one exit. The result keeps consumes false and required null, since the atom may be
    // absent; hence (a?)* is refused.
    re_node *join = new_node(R_NOP);
    if (!split || !join) return false;
    split->operand.branch = atom.first;
    split->next = join;
    atom.last->next = join;
    fragment result;
    result.first = split;
    result.last = join;
    atom = result;
    return true;
}

// Reads a decimal count; an empty one is 0.
unsigned parse_count() {
    unsigned value = 0;
    while (peek() >= '0' && peek() <= '9') {
        value = value * 10 + static_cast<unsigned>(take() - '0');
        // Clamping at each digit keeps value * 10 + 9 within 32 bits, however many digits follow.
        if (value > max_count) value = max_count;
    }
    return value;
}

// Appends `node` to the chain ending at `tail` (null: the chain is empty).
void append(re_node *&head, re_node *&tail, re_node *node) {
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

// A\{m,n\}: m copies, then n - m optional copies tried fewest first; with
// no upper bound, m copies and A*.
bool build_interval(fragment &atom, unsigned minimum, unsigned maximum, bool bounded) {
    // The atom is one node, as repeat_interval requires, so copying that node copies the atom. The
    // model serves as the first copy: a\{2,4\} becomes a, a, split, a, split, a, join, which needs
    // three calls of copy_node.
    re_node *model = atom.first;
    const re_node *required = atom.required;
    re_node *head = nullptr, *tail = nullptr;
    for (unsigned i = 0; i < minimum; ++i) {
        re_node *copy = i == 0 ? model : copy_node(model);
        if (!copy) return false;
        append(head, tail, copy);
    }
    if (!bounded) {
        // With a minimum of 0 the model is still unused and becomes the loop body. Otherwise it
        // already stands in the chain and must not be linked twice: a\{2,\} becomes a, a and a
        // loop over a third a.
        fragment star = single_node(minimum == 0 ? model : copy_node(model), true);
        if (!star.first || !repeat_star_plus(star, false)) return false;
        append(head, tail, star.first);
        tail = star.last;
    } else {
        re_node *join = new_node(R_NOP);
        if (!join) return false;
        for (unsigned i = minimum; i < maximum; ++i) {
            re_node *split = new_node(R_SPLIT);
            re_node *copy = (i == 0) ? model : copy_node(model);
            if (!split || !copy) return false;
            // The branch leads out and the copy becomes next, the reverse of repeat_star_plus;
            // this is what puts the shorter match first.
            split->operand.branch = join;
            append(head, tail, split);
            append(head, tail, copy);
        }
        append(head, tail, join);
    }
    if (minimum == 0 && bounded && maximum == 0) {
        // \{0\}: the atom takes no part; drop its node (and its set).
        if (model->kind == R_SET || model->kind == R_NSET) re_release_set(model->operand.set);
        // The changed kind also keeps re_free from releasing the set a second time.
        model->kind = R_NOP;
    }
    fragment result;
    result.first = head;
    result.last = tail;
    result.consumes = minimum >= 1;
    result.required = minimum >= 1 ? required : nullptr;
    atom = result;
    return true;
}

bool repeat_interval(fragment &atom) {
    state.cursor += 2;  // "\{"
    if (!atom.single) return fail(RE_BADRPT);
    unsigned minimum = parse_count();
    unsigned maximum = minimum;
    bool bounded = true;
    if (peek() == ',') {
        take();
        maximum = parse_count();
        // A missing upper count reads as 0 and means no bound, so a\{2,\} is open-ended. In a\{3\}
        // there is no comma and maximum stays equal to minimum.
        bounded = maximum != 0;
    }
    if (!(peek() == '\\' && peek(1) == '}')) return fail(RE_EBRACE);
    state.cursor += 2;
    if (bounded && minimum > maximum) return fail(RE_BADRPT);
    return build_interval(atom, minimum, maximum, bounded);
}

// Applies at most one repetition operator; another one that follows is an
// ordinary character of the next piece.
bool parse_repetition(fragment &atom) {
    int c = peek();
    if (c == '*' || (state.extended && c == '+')) {
        take();
        atom.plain_char = false;
        return repeat_star_plus(atom, c == '+');
    }
    if (state.extended && c == '?') {
        take();
        return repeat_optional(atom);
    }
    if (c == '\\' && peek(1) == '{') return repeat_interval(atom);
    return true;
}

// ---- sequences and alternation ----

size_t literal_length(const re_node *node) {
    if (!node) return 0;
    return node->kind == R_STRING ? node->operand.text[0] : 1;
}

void prefer_required(const re_node *&best, const re_node *candidate) {
    // Only a strictly longer literal replaces the best one, so the earliest of equal length stays.
    // A null counts as length 0.
    if (literal_length(candidate) > literal_length(best)) best = candidate;
}

// Adds character c to the R_CHAR or R_STRING node `run`; false when the
// run is full (255 characters) or memory runs out.
bool extend_run(re_node *run, unsigned char c) {
    if (run->kind == R_CHAR) {
        // Room for the length byte and 255 characters is taken at once, so the run grows in place
        // until finish_run trims it.
        auto *text = static_cast<unsigned char *>(malloc(256));
        if (!text) return fail(RE_ESPACE);
        text[0] = 1;
        text[1] = run->operand.chars[0];
        run->kind = R_STRING;
        run->operand.text = text;
    }
    unsigned char *text = run->operand.text;
    // This false sets no error; the caller starts a new run with the character.
    if (text[0] == 255) return false;
    text[++text[0]] = c;
    return true;
}

// Shrinks a finished R_STRING text to its length.
void finish_run(re_node *run) {
    if (!run || run->kind != R_STRING) return;
    void *smaller = realloc(run->operand.text, 1u + run->operand.text[0]);
    if (smaller) run->operand.text = static_cast<unsigned char *>(smaller);
}

fragment parse_sequence() {
    fragment sequence;
    re_node *run = nullptr;  // the R_CHAR/R_STRING that plain characters join
    bool first_piece = true;
    while (!at_sequence_end()) {
        fragment piece;
        if (!parse_atom(piece, first_piece) || !parse_repetition(piece)) return sequence;
        first_piece = false;
        // The repetition has been parsed by now, so only unrepeated characters merge: abc*d gives
        // the string ab, a loop over c, and a new run d.
        if (piece.plain_char && run && extend_run(run, piece.first->operand.chars[0])) {
            // The character joined the run; its own node stays unused.
            piece.first->kind = R_NOP;
            continue;
        }
        // extend_run returns false both for a full run and for lack of memory; only state.error
        // tells them apart.
        if (state.error) return sequence;
        finish_run(run);
        // A run is compared only once it has ended, since its length grows until then.
        if (run) prefer_required(sequence.required, run);
        run = piece.plain_char ? piece.first : nullptr;
        if (!run) prefer_required(sequence.required, piece.required);
        if (sequence.first)
            sequence.last->next = piece.first;
        else
            sequence.first = piece.first;
        sequence.last = piece.last;
        sequence.consumes = sequence.consumes || piece.consumes;
    }
    finish_run(run);
    if (run) prefer_required(sequence.required, run);
    // An empty sequence, as in a| or (), still needs an entry and an exit; one R_NOP serves as
    // both.
    if (!sequence.first) {
        re_node *nop = new_node(R_NOP);
        if (nop) sequence.first = sequence.last = nop;
    }
    return sequence;
}

fragment parse_alternation() {
    fragment first = parse_sequence();
    if (state.error || !at_bar()) return first;
    re_node *join = new_node(R_NOP);
    re_node *split = new_node(R_SPLIT);
    if (!join || !split) return first;
    // The splits of a|b|c are chained by next, each with one alternative as its branch, and all
    // alternatives end at the shared join. required stays null, because a literal of one
    // alternative need not occur in the others.
    fragment result;
    result.first = split;
    result.last = join;
    result.consumes = first.consumes;
    fragment branch = first;
    for (;;) {
        split->operand.branch = branch.first;
        branch.last->next = join;
        if (!at_bar()) break;
        take();
        branch = parse_sequence();
        if (state.error) return result;
        result.consumes = result.consumes && branch.consumes;
        re_node *next_split = new_node(R_SPLIT);
        if (!next_split) return result;
        split->next = next_split;
        split = next_split;
    }
    // After the last alternative nothing is left to try. If this node cannot be made, state.error
    // is set and the callers stop on it.
    split->next = new_node(R_FAIL);
    return result;
}

bool has_backreference(const re_node_block *blocks) {
    for (const re_node_block *block = blocks; block; block = block->next)
        for (const re_node &node : block->nodes)
            if (node.kind == R_BACKREF) return true;
    return false;
}

// Builds the whole program: [R_SEARCH] R_OPEN 0, the alternation,
// R_CLOSE 0, [R_EOL], R_END.
bool build_program(re_analysis &analysis) {
    re_node *open = new_group_node(R_OPEN, 0);
    if (!open) return false;
    fragment body = parse_alternation();
    if (state.error) return false;
    if (peek() != 0) return fail(RE_EPAREN);
    re_node *close = new_group_node(R_CLOSE, 0);
    if (!close) return false;
    open->next = body.first;
    body.last->next = close;
    re_node *tail = close;
    bool whole = state.record->options & RE_WHOLE;
    if (whole) {
        tail->next = new_node(R_EOL);
        if (!(tail = tail->next)) return false;
    }
    re_node *end = new_node(R_END);
    if (!end) return false;
    end->operand.flag = 1;
    tail->next = end;
    state.record->program = open;
    // A pattern that begins with ^ needs no search for a starting place. In ^a|b the first node is
    // a split, so the search is kept.
    if (!whole && body.first->kind != R_BOL) {
        re_node *search = new_node(R_SEARCH);
        if (!search) return false;
        search->next = open;
        state.record->program = search;
    }
    analysis.required = state.icase ? nullptr : body.required;
    return true;
}

}  // namespace
}  // namespace re_compiler

using namespace re_compiler;

int re_compile(re_compiled *record, const char *pattern, unsigned options) {
    if (!record) return RE_INTERNAL;
    record->options = static_cast<uint16_t>(options);
    // The pointers are cleared before the pattern is looked at, so re_free finds nothing stale in
    // a record whose compilation failed.
    record->next_group = 1;
    record->storage = nullptr;
    record->program = nullptr;
    record->engine = nullptr;
    if (!pattern) return record->error = RE_INTERNAL;
    state = compiler_state{};
    state.record = record;
    state.pattern = state.cursor = reinterpret_cast<const unsigned char *>(pattern);
    state.extended = options & RE_EXTENDED;
    state.icase = options & RE_ICASE;
    state.nosub = options & RE_NOSUB;
    state.newline_ok = options & RE_NEWLINE_OK;
    re_analysis analysis{};
    if (build_program(analysis)) {
        re_optimise(record->storage);
        // A back-reference anywhere leaves engine null, and the record then holds only the node
        // program.
        if (!has_backreference(record->storage)) {
            record->engine = re_build_engine(record, analysis);
            if (!record->engine) fail(RE_ESPACE);
        }
    }
    if (state.error) {
        re_free(record);
        record->program = nullptr;
    }
    record->error = static_cast<int16_t>(state.error);
    return state.error;
}

void re_free(re_compiled *record) {
    if (!record) return;
    re_node_block *block = record->storage;
    while (block) {
        // Slots never handed out are visited too. They are zeroed, and both free and
        // re_release_set accept null, so they release nothing.
        for (re_node &node : block->nodes) {
            if (node.kind == R_STRING) free(node.operand.text);
            if (node.kind == R_SET || node.kind == R_NSET) re_release_set(node.operand.set);
        }
        re_node_block *next = block->next;
        free(block);
        block = next;
    }
    record->storage = nullptr;
    record->program = nullptr;
    re_free_engine(record->engine);
    record->engine = nullptr;
}
