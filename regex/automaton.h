// The fast engines' form of a compiled program: the node graph flattened
// into an array of instructions (R_STRING spelled out one character per
// instruction, group marks turned into capture slots), plus what the
// engines need to skip text quickly.
#pragma once

#include "regex/program.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

enum re_op : uint8_t {
    OP_CHAR,   // one byte
    OP_CHAR2,  // either of two bytes
    OP_SET,    // a byte of sets[set]
    OP_ANY_TO, // any byte; the backtracking engine jumps to the next c1 (0: the end)
    OP_ANY,    // any byte
    OP_SPLIT,  // x first, then y
    OP_JUMP,   // x
    OP_MARK,   // record the position in capture slot `slot`, then x
    OP_BOL,    // start of the subject, then x
    OP_EOL,    // end of the subject, then x
    OP_MATCH,  // the match succeeds
    OP_FAIL,   // the thread dies
};

struct re_inst {
    re_op op;
    unsigned char c1, c2;
    uint32_t slot_or_set;
    int32_t x, y;
};

inline bool re_op_consumes(re_op op) { return op <= OP_ANY; }

// Follows instructions that neither consume nor wait (splits, jumps, marks,
// and anchors that hold) from a start instruction, collecting the waiting
// ones: consuming instructions, and '$' when not at the end.  Returns true
// when a match is reached.  Instructions already met since the last
// `next_walk` are not followed again.
struct re_closure {
    std::vector<uint32_t> seen;
    uint32_t generation = 1;
    std::vector<int32_t> stack;

    explicit re_closure(size_t program_size) : seen(program_size, 0) {}
    void next_walk() { ++generation; }
    // With `stop_at_match` the walk ends at the match: what it collected
    // until then is what the backtracking order would try first.
    bool walk(const struct re_engine &engine, int32_t start, bool at_begin, bool at_end, std::vector<int32_t> &out,
              bool stop_at_match = false);
};

// Follows instructions that neither consume nor decide (jumps, marks).
inline int32_t re_skip_marks(const re_engine &engine, int32_t pc);

struct re_dfa;  // the lazily built automaton (dfa.cpp)
void re_free_dfa(re_dfa *dfa);
struct re_dfa_deleter {
    void operator()(re_dfa *dfa) const { re_free_dfa(dfa); }
};

// A job of the short-subject backtracker: continue at pc from position, or
// (slot >= 0) put `position` back into capture slot `slot`.
struct re_backtrack_job {
    int32_t pc;
    int32_t slot;
    const char *position;
};

struct re_engine {
    std::vector<re_inst> program;
    std::vector<std::bitset<256>> sets;
    int32_t start = 0;
    bool anchored = false;  // no search: only the start of the subject is tried
    int slots = 0;          // capture slots: two per group, group 0 included

    // Skipping: the bytes a match can begin with (all when unknown), the
    // literal every match begins with, the literal every match contains.
    std::bitset<256> first_bytes;
    uint8_t first_byte_table[256] = {};  // the same, quicker to test
    bool first_known = false;
    uint8_t first_list[3] = {};          // the bytes, when there are at most three
    int first_count = 0;
    // When every match is at least two bytes long and begins with one of
    // at most four pairs of bytes: the pairs (first and second bytes).
    static constexpr int max_pairs = 4;
    uint8_t pair_first[max_pairs] = {};
    uint8_t pair_second[max_pairs] = {};
    int pair_count = 0;
    std::string prefix;
    std::string required;
    bool literal = false;  // the whole pattern is the text `prefix`, no groups

    std::unique_ptr<re_dfa, re_dfa_deleter> dfa;
    // The automaton that goes on after matches (of a reversed program).
    std::unique_ptr<re_dfa, re_dfa_deleter> leftmost_dfa;
    // The automaton that keeps its threads in the backtracking order and
    // drops those after a match: where the first match ends.
    std::unique_ptr<re_dfa, re_dfa_deleter> first_end_dfa;
    // The program read backward from a match's end, made when first
    // needed: where the leftmost match ending there starts.
    std::unique_ptr<re_engine> backward;
    // When every match is one byte of first_bytes (one), or the longest
    // run of bytes of first_bytes from where the first one is found
    // (longest): a separator such as "[,:]" or "[ ]+".
    enum class byte_run : uint8_t { none, one, longest };
    byte_run run = byte_run::none;

    // When every match ends at the end of the subject: the program read
    // backward (from the match to the start, '^' and '$' exchanged), whose
    // automaton answers match or no match reading from the end.
    std::unique_ptr<re_engine> reversed;

    // Scratch space of the short-subject backtracker, kept between runs.
    std::vector<uint64_t> visited;
    std::vector<re_backtrack_job> jobs;
    std::vector<const char *> captures;

    bool accepts(const re_inst &inst, unsigned char c) const {
        switch (inst.op) {
        case OP_CHAR: return c == inst.c1;
        case OP_CHAR2: return c == inst.c1 || c == inst.c2;
        case OP_SET: return sets[inst.slot_or_set][c];
        case OP_ANY_TO:
        case OP_ANY: return true;
        default: return false;
        }
    }

    // The first position at or after `from` where a match may start.
    const char *next_candidate(const char *from, const char *end) const;
    // Whether the required literal occurs in the subject.
    bool required_present(const char *begin, const char *end) const {
        return required.empty() || find_required(begin, end);
    }
    bool find_required(const char *begin, const char *end) const;
};


inline int32_t re_skip_marks(const re_engine &engine, int32_t pc) {
    while (engine.program[pc].op == OP_JUMP || engine.program[pc].op == OP_MARK) pc = engine.program[pc].x;
    return pc;
}

// The program read backward (from a match's end to its start, '^' and '$'
// exchanged, anchored where the reading starts); null when the program
// cannot match.
std::unique_ptr<re_engine> re_reverse_program(const re_engine &forward);

// Recognises the programs whose matches are runs of bytes (after the
// skipping analysis, whose first bytes it uses).
void re_find_byte_run(re_engine &engine);

// Fills in the skipping fields of a flattened, searching program (an
// anchored one is tried only at the start and needs none).
void re_analyse_skipping(re_engine &engine, const re_analysis &analysis);
