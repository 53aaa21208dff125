// Positions for short subjects: the backtracking order itself, run on the
// instruction array, remembering every (instruction, position) pair already
// tried.  Without back-references what follows such a pair does not depend
// on the groups recorded so far, so a pair that failed once fails again and
// is skipped: each pair is tried at most once, and the result is the first
// match of the backtracking order.
#include "regex/automaton.h"
#include "regex/engines.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t max_bits = 1u << 20;

struct bitstate_run {
    re_engine &engine;
    const re_subject &subject;
    int slots;
    size_t row;  // bits per position: the program size
    std::vector<const char *> &captures;
    const char *furthest;  // the last position any pair was tried at

    // The pairs are stored position by position, so that clearing after the
    // run costs only as much as the positions it reached.
    bool try_visit(int32_t pc, const char *p) {
        if (p > furthest) furthest = p;
        size_t bit = static_cast<size_t>(p - subject.begin) * row + static_cast<size_t>(pc);
        uint64_t &word = engine.visited[bit >> 6];
        uint64_t mask = uint64_t{1} << (bit & 63);
        if (word & mask) return false;
        word |= mask;
        return true;
    }

    bool from(int32_t start, const char *start_position);
};

bool bitstate_run::from(int32_t start, const char *start_position) {
    std::vector<re_backtrack_job> &stack = engine.jobs;
    stack.clear();
    stack.push_back({start, -1, start_position});
    const char *end = subject.end;
    while (!stack.empty()) {
        re_backtrack_job job = stack.back();
        stack.pop_back();
        if (job.slot >= 0) {
            captures[job.slot] = job.position;
            continue;
        }
        int32_t pc = job.pc;
        const char *p = job.position;
        while (try_visit(pc, p)) {
            const re_inst &inst = engine.program[pc];
            if (inst.op == OP_ANY_TO) {
                // '.' of ".*c": positions before the next c cannot continue.
                if (p == end) break;
                p = inst.c1 ? static_cast<const char *>(memchr(p + 1, inst.c1, static_cast<size_t>(end - p - 1))) : end;
                if (!p) break;
                pc = inst.x;
            } else if (re_op_consumes(inst.op)) {
                if (p == end || !engine.accepts(inst, static_cast<unsigned char>(*p))) break;
                ++p;
                pc = inst.x;
            } else if (inst.op == OP_SPLIT) {
                stack.push_back({inst.y, -1, p});
                pc = inst.x;
            } else if (inst.op == OP_JUMP) {
                pc = inst.x;
            } else if (inst.op == OP_MARK) {
                int32_t slot = static_cast<int32_t>(inst.slot_or_set);
                if (slot < slots) {
                    stack.push_back({0, slot, captures[slot]});
                    captures[slot] = p;
                }
                pc = inst.x;
            } else if (inst.op == OP_BOL) {
                if (p != subject.begin || (subject.options & RE_NOTBOL)) break;
                pc = inst.x;
            } else if (inst.op == OP_EOL) {
                if (p != end || (subject.options & RE_NOTEOL)) break;
                pc = inst.x;
            } else if (inst.op == OP_MATCH) {
                return true;
            } else {
                break;
            }
        }
    }
    return false;
}

}  // namespace

bool re_bitstate_fits(const re_engine *engine, const re_subject &subject) {
    size_t width = static_cast<size_t>(subject.end - subject.begin) + 1;
    return engine->program.size() * width <= max_bits;
}

int re_bitstate_execute(re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    int slots = std::max(2, std::min(engine->slots, 2 * count));
    size_t row = engine->program.size();
    size_t words = (row * (static_cast<size_t>(subject.end - subject.begin) + 1) + 63) / 64;
    if (engine->visited.size() < words) engine->visited.resize(words, 0);  // all clear between runs
    engine->captures.assign(static_cast<size_t>(slots), nullptr);
    bitstate_run run{*engine, subject, slots, row, engine->captures, subject.begin};
    const char *p = subject.begin;
    bool matched = false;
    for (;;) {
        if (!engine->anchored) {
            p = engine->next_candidate(p, subject.end);
            if (!p) break;
        }
        if ((matched = run.from(engine->start, p))) break;
        if (engine->anchored || p == subject.end) break;
        ++p;
    }
    size_t used = (row * (static_cast<size_t>(run.furthest - subject.begin) + 1) + 63) / 64;
    std::fill(engine->visited.begin(), engine->visited.begin() + static_cast<ptrdiff_t>(used), 0);
    for (int i = 0; i < count; ++i) {
        int slot = 2 * i;
        bool took_part = matched && slot + 1 < slots && run.captures[slot] && run.captures[slot + 1];
        positions[i] = took_part ? re_position{run.captures[slot], run.captures[slot + 1]}
                                 : re_position{nullptr, nullptr};
    }
    return matched ? RE_OK : RE_NOMATCH;
}
