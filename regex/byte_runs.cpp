// Separators: patterns whose every match is one byte of a set ("[,:]",
// "a|e") or the longest run of bytes of a set from where the first is
// found ("[ ]+", " +").  Their positions need no automaton or
// backtracking: one search for the first byte, one loop over the run.
#include "regex/automaton.h"
#include "regex/engines.h"

namespace {

// Whether from `pc` the program reaches the match without reading more.
bool ends_in_match(const re_engine &engine, int32_t pc) {
    return engine.program[re_skip_marks(engine, pc)].op == OP_MATCH;
}

bool reads_one_byte(re_op op) { return op == OP_CHAR || op == OP_CHAR2 || op == OP_SET || op == OP_ANY; }

// Every instruction that can read the first byte is followed by the match
// and by nothing else: every match is that one byte.
bool matches_one_byte(const re_engine &engine) {
    re_closure closure(engine.program.size());
    std::vector<int32_t> first, after;
    if (closure.walk(engine, engine.start, true, false, first) || first.empty()) return false;
    for (int32_t pc : first) {
        if (!reads_one_byte(engine.program[pc].op)) return false;
        after.clear();
        closure.next_walk();
        if (!closure.walk(engine, engine.program[pc].x, false, false, after) || !after.empty()) return false;
    }
    return true;
}

bool same_bytes(const re_inst &a, const re_inst &b) {
    return a.op == b.op && a.c1 == b.c1 && a.c2 == b.c2 && (a.op != OP_SET || a.slot_or_set == b.slot_or_set);
}

// One instruction reads the first byte, then a split whose preferred
// branch reads a byte of the same set (that instruction or a copy of it)
// and comes back to the split, and whose other branch is the match:
// greedy repetition of one byte of a set.
bool matches_longest_run(const re_engine &engine) {
    const re_inst &first = engine.program[re_skip_marks(engine, engine.start)];
    if (!reads_one_byte(first.op)) return false;
    int32_t split_at = re_skip_marks(engine, first.x);
    const re_inst &split = engine.program[split_at];
    if (split.op != OP_SPLIT || !ends_in_match(engine, split.y)) return false;
    const re_inst &again = engine.program[re_skip_marks(engine, split.x)];
    return same_bytes(again, first) && re_skip_marks(engine, again.x) == split_at;
}

}  // namespace

void re_find_byte_run(re_engine &engine) {
    // Groups would need positions of their own; anchors tie the match to
    // places.
    if (engine.anchored || engine.slots != 2) return;
    for (const re_inst &inst : engine.program)
        if (inst.op == OP_BOL || inst.op == OP_EOL) return;
    if (matches_one_byte(engine))
        engine.run = re_engine::byte_run::one;
    else if (matches_longest_run(engine))
        engine.run = re_engine::byte_run::longest;
}

// The set is exactly the engine's first bytes: the instructions that read
// the first byte are the ones that make up the match.
int re_byte_run_execute(const re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    const char *p = subject.begin, *end = subject.end;
    auto in_set = [engine](const char *at) { return engine->first_byte_table[static_cast<unsigned char>(*at)]; };
    if (engine->first_known) p = engine->next_candidate(p, end);
    while (p && p < end && !in_set(p)) ++p;
    for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    if (!p || p == end) return RE_NOMATCH;
    const char *stop = p + 1;
    if (engine->run == re_engine::byte_run::longest)
        while (stop < end && in_set(stop)) ++stop;
    if (count > 0) positions[0] = {p, stop};
    return RE_OK;
}
