// Positions in linear time: every thread of the backtracking order is run
// in step over the subject, in priority order, so the first thread to match
// is the match the backtracking matcher would find.  A thread that reaches
// an instruction already held by a higher-priority thread at the same
// position is dropped: without back-references its future is the same.
#include "regex/automaton.h"
#include "regex/engines.h"

#include <vector>

namespace {

// The threads at one position, in priority order, with their capture slots.
class thread_list {
public:
    thread_list(size_t program_size, int slots)
        : slots_(slots), sparse_(program_size), dense_(program_size), captures_(program_size * slots) {}

    bool contains(int32_t pc) const {
        uint32_t i = sparse_[pc];
        return i < size_ && dense_[i] == pc;
    }
    // Adds pc at the lowest priority; its capture slots are captures_of(size() - 1).
    void insert(int32_t pc) {
        sparse_[pc] = size_;
        dense_[size_++] = pc;
    }
    const char **captures_of(uint32_t i) { return captures_.data() + static_cast<size_t>(i) * slots_; }
    uint32_t size() const { return size_; }
    int32_t pc(uint32_t i) const { return dense_[i]; }
    void clear() { size_ = 0; }

private:
    int slots_;
    uint32_t size_ = 0;
    std::vector<uint32_t> sparse_;
    std::vector<int32_t> dense_;
    std::vector<const char *> captures_;
};

struct frame {
    int32_t pc;       // -1: a restore frame
    int32_t slot;
    const char *old;
};

class pike_run {
public:
    pike_run(const re_engine &engine, const re_subject &subject, int slots)
        : engine_(engine), subject_(subject), slots_(slots),
          current_(engine.program.size(), slots), next_(engine.program.size(), slots),
          captures_(static_cast<size_t>(slots)) {}

    bool run(re_position *positions, int count);

private:
    const re_engine &engine_;
    const re_subject &subject_;
    int slots_;
    thread_list current_, next_;
    std::vector<const char *> captures_;  // the thread being followed
    std::vector<frame> stack_;
    std::vector<const char *> best_;

    // Follows pc and everything it reaches without consuming, at position p,
    // adding the waiting threads to `list` in priority order.
    void add_thread(thread_list &list, int32_t start, const char *p);
};

void pike_run::add_thread(thread_list &list, int32_t start, const char *p) {
    stack_.push_back({start, 0, nullptr});
    while (!stack_.empty()) {
        frame f = stack_.back();
        stack_.pop_back();
        if (f.pc < 0) {
            captures_[f.slot] = f.old;
            continue;
        }
        int32_t pc = f.pc;
        while (!list.contains(pc)) {
            list.insert(pc);
            const re_inst &inst = engine_.program[pc];
            if (inst.op == OP_SPLIT) {
                stack_.push_back({inst.y, 0, nullptr});
                pc = inst.x;
            } else if (inst.op == OP_JUMP) {
                pc = inst.x;
            } else if (inst.op == OP_MARK) {
                if (static_cast<int>(inst.slot_or_set) < slots_) {
                    stack_.push_back({-1, static_cast<int32_t>(inst.slot_or_set), captures_[inst.slot_or_set]});
                    captures_[inst.slot_or_set] = p;
                }
                pc = inst.x;
            } else if (inst.op == OP_BOL) {
                if (p != subject_.begin || (subject_.options & RE_NOTBOL)) break;
                pc = inst.x;
            } else if (inst.op == OP_EOL) {
                if (p != subject_.end || (subject_.options & RE_NOTEOL)) break;
                pc = inst.x;
            } else {
                if (inst.op != OP_FAIL)
                    std::copy(captures_.begin(), captures_.end(), list.captures_of(list.size() - 1));
                break;
            }
        }
    }
}

bool pike_run::run(re_position *positions, int count) {
    const char *p = subject_.begin;
    const char *end = subject_.end;
    bool matched = false;
    for (;;) {
        if (!matched && (p == subject_.begin || !engine_.anchored)) {
            if (current_.size() == 0 && !engine_.anchored) {
                const char *candidate = engine_.next_candidate(p, end);
                if (!candidate) break;
                p = candidate;
            }
            std::fill(captures_.begin(), captures_.end(), nullptr);
            add_thread(current_, engine_.start, p);
        }
        if (current_.size() == 0) break;
        for (uint32_t i = 0; i < current_.size(); ++i) {
            const re_inst &inst = engine_.program[current_.pc(i)];
            if (inst.op == OP_MATCH) {
                const char **found = current_.captures_of(i);
                best_.assign(found, found + slots_);
                matched = true;
                break;  // lower-priority threads are cut
            }
            if (p < end && re_op_consumes(inst.op) && engine_.accepts(inst, static_cast<unsigned char>(*p))) {
                const char **from = current_.captures_of(i);
                std::copy(from, from + slots_, captures_.begin());
                add_thread(next_, inst.x, p + 1);
            }
        }
        std::swap(current_, next_);
        next_.clear();
        if (p == end) break;
        ++p;
    }
    if (!matched) return false;
    for (int i = 0; i < count; ++i) {
        int slot = 2 * i;
        if (slot + 1 < slots_ && best_[slot] && best_[slot + 1])
            positions[i] = {best_[slot], best_[slot + 1]};
        else
            positions[i] = {nullptr, nullptr};
    }
    return true;
}

}  // namespace

int re_pike_execute(const re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    int slots = std::min(engine->slots, 2 * count);
    if (slots < 2) slots = 2;
    if (!engine->required_present(subject.begin, subject.end)) {
        for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
        return RE_NOMATCH;
    }
    pike_run run(*engine, subject, slots);
    if (run.run(positions, count)) return RE_OK;
    for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    return RE_NOMATCH;
}
