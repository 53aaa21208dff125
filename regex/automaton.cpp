// Flattens the node program into the fast engines' instruction array, and
// reads it backward where every match ends at the end of the subject.
#include "regex/automaton.h"

#include <new>
#include <unordered_map>

namespace {

// Number of instructions a node becomes.
int32_t width(const re_node *node) { return node->kind == R_STRING ? node->operand.text[0] : 1; }

// Works in two passes. The first walks the node graph from the start and gives each reachable node
// a position; the second writes the instructions. Jump targets can lie ahead of the node that
// names them, so they are known only after the first pass.
class flattener {
public:
    flattener(const re_compiled &record, re_engine &engine) : record_(record), engine_(engine) {}

    void run() {
        const re_node *start = record_.program;
        // A leading search node is not translated; it only clears `anchored`, and the program
        // starts at the node after it.
        engine_.anchored = !(start->kind == R_SEARCH || start->kind == R_SEARCH_FOR);
        if (!engine_.anchored) start = start->next;
        // Two slots per group, one for its start and one for its end.
        engine_.slots = 2 * record_.next_group;
        engine_.start = assign(start);
        // Counts by index because assign appends to pending_ inside the loop, which would
        // invalidate iterators. The vector is both the work list and, afterwards, the list of
        // nodes to emit.
        for (size_t i = 0; i < pending_.size(); ++i) {
            const re_node *node = pending_[i];
            for (const re_node *successor : successors(node)) assign(successor);
        }
        // Sized once, before any emit, because emit holds a reference into the array while it
        // works.
        engine_.program.resize(static_cast<size_t>(total_));
        for (const re_node *node : pending_) emit(node);
    }

private:
    const re_compiled &record_;
    re_engine &engine_;
    std::unordered_map<const re_node *, int32_t> index_;
    std::vector<const re_node *> pending_;
    int32_t total_ = 1;  // instruction 0 is a shared OP_FAIL

    // Returns the node's position, reserving one on first sight. The node is recorded before its
    // successors are visited, so loops in the graph end and shared nodes are emitted once. If the
    // start is a three-byte string it takes 1 to 3 and the next node gets 4; null maps to the
    // failing instruction 0.
    int32_t assign(const re_node *node) {
        if (!node) return 0;
        auto found = index_.find(node);
        if (found != index_.end()) return found->second;
        int32_t at = total_;
        total_ += width(node);
        index_.emplace(node, at);
        pending_.push_back(node);
        return at;
    }

    // Throws for a node that assign has not met, so what emit looks up must have been reached
    // through successors; the two have to change together.
    int32_t at(const re_node *node) const { return node ? index_.at(node) : 0; }

    static std::vector<const re_node *> successors(const re_node *node) {
        switch (node->kind) {
        case R_END:
        case R_FAIL:
        case R_INVALID:
            return {};
        case R_SPLIT:
            return {node->operand.branch, node->next};
        case R_SAVE:  // R_RESTORE after it is reached only by backtracking
            return {node->next ? node->next->next : nullptr};
        default:
            return {node->next};
        }
    }

    // Folds the negation into the bitmap, so the engine needs only one set instruction. Equal
    // bitmaps share an entry, even when one was written as a set and the other as a negated set.
    uint32_t set_index(const re_set_entry *set, bool negated) {
        std::bitset<256> bits;
        for (unsigned c = 0; c < 256; ++c) bits[c] = re_set_has(set, static_cast<unsigned char>(c)) != negated;
        for (size_t i = 0; i < engine_.sets.size(); ++i)
            if (engine_.sets[i] == bits) return static_cast<uint32_t>(i);
        engine_.sets.push_back(bits);
        return static_cast<uint32_t>(engine_.sets.size() - 1);
    }

    void emit(const re_node *node) {
        int32_t here = at(node);
        re_inst &inst = engine_.program[static_cast<size_t>(here)];
        inst = re_inst{OP_FAIL, 0, 0, 0, 0, 0};
        // The node after an R_SAVE is skipped by successors and may have no position, so looking
        // it up here could throw; the R_SAVE case sets its own target.
        inst.x = node->kind == R_SAVE ? 0 : at(node->next);
        switch (node->kind) {
        case R_CHAR:
            inst.op = OP_CHAR;
            inst.c1 = node->operand.chars[0];
            break;
        case R_STRING:
            emit_string(node, here);
            break;
        case R_CHAR2:
            inst.op = OP_CHAR2;
            inst.c1 = node->operand.chars[0];
            inst.c2 = node->operand.chars[1];
            break;
        case R_SET:
        case R_NSET:
            inst.op = OP_SET;
            inst.slot_or_set = set_index(node->operand.set, node->kind == R_NSET);
            break;
        case R_ANY:
            inst.op = OP_ANY;
            break;
        case R_ANY_TO:
            inst.op = OP_ANY_TO;
            inst.c1 = node->operand.chars[0];
            break;
        case R_SPLIT:
            inst.op = OP_SPLIT;
            // The order of the two targets is a priority: re_closure::walk explores x before y, so
            // the branch is tried ahead of the next node.
            inst.x = at(node->operand.branch);
            inst.y = at(node->next);
            break;
        case R_NOP:
            inst.op = OP_JUMP;
            break;
        case R_SAVE:
            inst.op = OP_JUMP;
            inst.x = at(node->next ? node->next->next : nullptr);
            break;
        case R_OPEN:
        case R_CLOSE:
            inst.op = OP_MARK;
            // Group 3 opens in slot 6 and closes in slot 7.
            inst.slot_or_set = 2u * node->operand.group + (node->kind == R_CLOSE);
            break;
        case R_BOL:
            inst.op = OP_BOL;
            break;
        case R_EOL:
            inst.op = OP_EOL;
            break;
        case R_END:
            inst.op = node->operand.flag ? OP_MATCH : OP_FAIL;
            break;
        default:
            inst.op = OP_FAIL;
            break;
        }
    }

    // The first byte of the text is its length, which must be at least 1 because the last
    // instruction is patched below. "abc" placed at 5 becomes three OP_CHARs at 5, 6 and 7, each
    // leading to the next, and the one at 7 is then redirected to the node after the string.
    void emit_string(const re_node *node, int32_t here) {
        const unsigned char *text = node->operand.text;
        for (int32_t i = 0; i < text[0]; ++i) {
            re_inst &inst = engine_.program[static_cast<size_t>(here + i)];
            inst = re_inst{OP_CHAR, text[1 + i], 0, 0, here + i + 1, 0};
        }
        engine_.program[static_cast<size_t>(here + text[0] - 1)].x = at(node->next);
    }
};

}  // namespace

// The program read backward.  Instruction j of the forward program becomes
// the point "before j" of the backward one: from there each forward
// predecessor i of j is reached (reading i's byte when i consumes), so a
// point with several predecessors is a chain of splits.  Reaching the
// forward start is a match; '^' and '$' exchange roles.
std::unique_ptr<re_engine> re_reverse_program(const re_engine &forward) {
    const std::vector<re_inst> &program = forward.program;
    std::vector<std::vector<int32_t>> predecessors(program.size());
    int32_t final_match = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(program.size()); ++i) {
        const re_inst &inst = program[i];
        if (inst.op == OP_MATCH) final_match = i;
        if (inst.op == OP_MATCH || inst.op == OP_FAIL) continue;
        predecessors[inst.x].push_back(i);
        if (inst.op == OP_SPLIT) predecessors[inst.y].push_back(i);
    }
    // Without a match instruction there is no point from which to start reading backward.
    if (final_match < 0) return nullptr;
    auto reversed = std::make_unique<re_engine>();
    reversed->sets = forward.sets;
    reversed->anchored = true;
    reversed->start = final_match;
    std::vector<re_inst> &out = reversed->program;
    out.assign(program.size(), re_inst{OP_FAIL, 0, 0, 0, 0, 0});
    // Builds the backward step over forward instruction `from`. Consuming instructions keep their
    // operands and '^' and '$' swap; the others, marks included, become plain jumps, so the
    // reversed program records no group positions.
    auto edge = [&](int32_t from) {
        re_inst inst = program[from];
        if (inst.op == OP_BOL)
            inst.op = OP_EOL;
        else if (inst.op == OP_EOL)
            inst.op = OP_BOL;
        else if (!re_op_consumes(inst.op))
            inst.op = OP_JUMP;
        inst.x = from;
        return inst;
    };
    for (int32_t j = 0; j < static_cast<int32_t>(program.size()); ++j) {
        const std::vector<int32_t> &from = predecessors[j];
        if (j == forward.start) {
            out[j].op = OP_MATCH;
        } else if (from.size() == 1) {
            out[j] = edge(from[0]);
        } else if (from.size() > 1) {
            std::vector<int32_t> edges;
            for (int32_t i : from) {
                edges.push_back(static_cast<int32_t>(out.size()));
                // The new edges go behind the original positions, so point j keeps index j and the
                // targets set by edge stay valid.
                out.push_back(edge(i));
            }
            // Chains the edges with one split fewer than there are edges. Three edges at n, n+1
            // and n+2 give a split at j to n and n+3, and a split at n+3 to n+1 and n+2. Positions
            // are held as indexes because push_back may move the array.
            int32_t at = j;
            for (size_t k = 0; k + 1 < edges.size(); ++k) {
                bool last = k + 2 == edges.size();
                int32_t rest = last ? edges[k + 1] : static_cast<int32_t>(out.size());
                if (!last) out.push_back(re_inst{OP_SPLIT, 0, 0, 0, 0, 0});
                out[at] = re_inst{OP_SPLIT, 0, 0, 0, edges[k], rest};
                at = rest;
            }
        }
    }
    return reversed;
}

namespace {

// Whether every match ends at the end of the subject: read backward from
// a position inside the subject, the program can go nowhere (every path
// from the match back to the start needs the '$' that holds only at the
// end).
bool ends_at_end(re_engine &reversed) {
    re_closure closure(reversed.program.size());
    std::vector<int32_t> waiting;
    // A forward '$' is OP_BOL in the reversed program and is blocked when at_begin is false. For
    // "ab$" the walk stops there with nothing waiting, so the result is true; for "ab" the 'b'
    // instruction lands in `waiting` and the result is false.
    return !closure.walk(reversed, reversed.start, false, false, waiting) && waiting.empty();
}

// Only for searching programs: an anchored one may start only at the
// beginning, which reading backward would not check.
void add_reversed(re_engine &engine) {
    if (engine.anchored) return;
    std::unique_ptr<re_engine> reversed = re_reverse_program(engine);
    // The reversed program is kept only if it passes the test; otherwise it is dropped here and
    // engine.reversed is left alone.
    if (reversed && ends_at_end(*reversed)) engine.reversed = std::move(reversed);
}

}  // namespace

// Follows the instructions that read no byte from `start` and appends to `out` those that wait for
// one, in priority order. Returns whether a match was reached. The generation is not advanced
// here, so walks made under the same generation skip what an earlier one visited.
bool re_closure::walk(const re_engine &engine, int32_t start, bool at_begin, bool at_end,
                      std::vector<int32_t> &out, bool stop_at_match) {
    bool found_match = false;
    stack.push_back(start);
    while (!stack.empty()) {
        int32_t pc = stack.back();
        stack.pop_back();
        // Also what ends the walk on a loop of jumps and splits that reads no byte.
        if (seen[pc] == generation) continue;
        seen[pc] = generation;
        const re_inst &inst = engine.program[pc];
        switch (inst.op) {
        case OP_SPLIT:
            // The stack is last in, first out: y is pushed first so that x and all it leads to
            // come out before it.
            stack.push_back(inst.y);
            stack.push_back(inst.x);
            break;
        case OP_JUMP:
        case OP_MARK:
            stack.push_back(inst.x);
            break;
        case OP_BOL:
            if (at_begin) stack.push_back(inst.x);
            break;
        case OP_EOL:
            // An end test that does not hold here is reported in `out`, whereas a failed beginning
            // test is simply dropped; ends_at_end therefore sees a pending end test as somewhere
            // to go.
            if (at_end)
                stack.push_back(inst.x);
            else
                out.push_back(pc);
            break;
        case OP_MATCH:
            found_match = true;
            if (stop_at_match) {
                // Drops the paths of lower priority than the match, and leaves the stack empty for
                // the next walk.
                stack.clear();
                return true;
            }
            break;
        case OP_FAIL:
            break;
        default:
            out.push_back(pc);
        }
    }
    return found_match;
}

// Returns null when memory runs out, whether for the engine itself or during the build, and then
// nothing is left allocated. The caller owns the result and releases it with re_free_engine.
// Flattening must come first, since add_reversed reads the finished program and its anchored flag.
re_engine *re_build_engine(const re_compiled *record, const re_analysis &analysis) {
    auto *engine = new (std::nothrow) re_engine;
    if (!engine) return nullptr;
    try {
        flattener(*record, *engine).run();
        re_analyse_skipping(*engine, analysis);
        re_find_byte_run(*engine);
        add_reversed(*engine);
    } catch (const std::bad_alloc &) {
        delete engine;
        return nullptr;
    }
    return engine;
}

void re_free_engine(re_engine *engine) { delete engine; }
