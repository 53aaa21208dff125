// Match or no match in linear time: a deterministic automaton built lazily
// from the instruction array.  A state is the set of threads waiting at a
// position (their order does not matter for the question); its transitions
// are computed the first time they are needed and kept in a table indexed
// by byte class.  When the table grows past its bound it is emptied and
// rebuilt from the current state.
//
// The same automaton in the mode that goes on after a match finds, for a
// program that every match of ends at the end of the subject, where the
// leftmost match starts: read backward from the end, the last position at
// which the reversed program reaches the forward start.
#include "regex/automaton.h"
#include "regex/engines.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t max_states = 4096;
constexpr size_t max_stored_threads = 1u << 20;  // over all states
constexpr int32_t unknown = -1;
constexpr int32_t matching = -2;
constexpr int32_t dead = -3;

}  // namespace

struct re_dfa {
    struct state {
        std::vector<int32_t> threads;  // consuming instructions and pending '$'
        bool at_begin;
        bool match_at_end;
        bool matched;  // going on after matches: a match was reached here
    };

    re_dfa(const re_engine &engine, bool past_matches)
        : engine(engine), past_matches(past_matches), closure(engine.program.size()) {
        build_classes();
    }

    const re_engine &engine;
    const bool past_matches;  // a match does not end the run
    unsigned char class_of[256] = {};
    unsigned char representative[256] = {};
    int classes = 1;
    std::vector<state> states;
    size_t stored_threads = 0;
    std::vector<int32_t> table;
    std::unordered_map<std::string, int32_t> index;
    int32_t initial[2] = {unknown, unknown};  // by "at the start of the subject"
    re_closure closure;

    void build_classes();
    void refine(const std::bitset<256> &members);
    int32_t intern(std::vector<int32_t> threads, bool at_begin, bool matched = false);
    // The state before the first byte (known after the first run).
    int32_t initial_state(bool at_begin) {
        int32_t id = initial[at_begin];
        return id != unknown ? id : build_initial_state(at_begin);
    }
    int32_t build_initial_state(bool at_begin);
    int32_t step(int32_t from, unsigned char byte_class);
    void reset();
    template <bool backward>
    int scan(const unsigned char *p, const unsigned char *stop, bool at_begin, bool end_allowed);
    const unsigned char *furthest_back(const unsigned char *p, const unsigned char *stop, bool at_begin,
                                       bool end_allowed);
};

void re_free_dfa(re_dfa *dfa) { delete dfa; }

void re_dfa::refine(const std::bitset<256> &members) {
    int remap[256][2];
    for (auto &entry : remap) entry[0] = entry[1] = -1;
    int count = 0;
    unsigned char next_class[256];
    for (unsigned c = 0; c < 256; ++c) {
        int &target = remap[class_of[c]][members[c]];
        if (target < 0) target = count++;
        next_class[c] = static_cast<unsigned char>(target);
    }
    std::copy(next_class, next_class + 256, class_of);
    classes = count;
}

void re_dfa::build_classes() {
    std::bitset<256> chars;
    for (const re_inst &inst : engine.program) {
        if (inst.op == OP_CHAR || inst.op == OP_CHAR2) {
            chars[inst.c1] = true;
            if (inst.op == OP_CHAR2) chars[inst.c2] = true;
        }
    }
    for (unsigned c = 0; c < 256; ++c) {
        if (!chars[c]) continue;
        std::bitset<256> one;
        one[c] = true;
        refine(one);
    }
    for (const std::bitset<256> &set : engine.sets) refine(set);
    for (int c = 255; c >= 0; --c) representative[class_of[c]] = static_cast<unsigned char>(c);
}

int32_t re_dfa::intern(std::vector<int32_t> threads, bool at_begin, bool matched) {
    std::sort(threads.begin(), threads.end());
    std::string key(reinterpret_cast<const char *>(threads.data()), threads.size() * sizeof(int32_t));
    key += at_begin ? 'b' : '-';
    key += matched ? 'm' : '-';
    auto found = index.find(key);
    if (found != index.end()) return found->second;
    // Whether the state matches when the subject ends here: follow each
    // pending '$'.
    closure.next_walk();
    bool match_at_end = false;
    std::vector<int32_t> ignored;
    for (int32_t pc : threads)
        if (engine.program[pc].op == OP_EOL && closure.walk(engine, engine.program[pc].x, at_begin, true, ignored))
            match_at_end = true;
    int32_t id = static_cast<int32_t>(states.size());
    stored_threads += threads.size();
    states.push_back({std::move(threads), at_begin, match_at_end, matched});
    table.resize(table.size() + static_cast<size_t>(classes), unknown);
    index.emplace(std::move(key), id);
    return id;
}

int32_t re_dfa::build_initial_state(bool at_begin) {
    int32_t &id = initial[at_begin];
    std::vector<int32_t> threads;
    closure.next_walk();
    bool found_match = closure.walk(engine, engine.start, at_begin, false, threads);
    if (found_match && !past_matches) return matching;
    id = threads.empty() && !found_match ? dead : intern(std::move(threads), at_begin, found_match);
    return id;
}

void re_dfa::reset() {
    states.clear();
    stored_threads = 0;
    table.clear();
    index.clear();
    initial[0] = initial[1] = unknown;
}

int32_t re_dfa::step(int32_t from, unsigned char byte_class) {
    unsigned char c = representative[byte_class];
    std::vector<int32_t> threads;
    closure.next_walk();
    bool found_match = false;
    for (int32_t pc : states[from].threads) {
        const re_inst &inst = engine.program[pc];
        if (re_op_consumes(inst.op) && engine.accepts(inst, c))
            found_match |= closure.walk(engine, inst.x, false, false, threads);
    }
    if (!engine.anchored) found_match |= closure.walk(engine, engine.start, false, false, threads);
    int32_t target;
    if (past_matches)
        target = threads.empty() && !found_match ? dead : intern(std::move(threads), false, found_match);
    else if (found_match)
        target = matching;
    else if (threads.empty())
        target = dead;
    else
        target = intern(std::move(threads), false);
    table[static_cast<size_t>(from) * classes + byte_class] = target;
    return target;
}

// Runs the automaton over the bytes from `p` to `stop`: forward, or (for
// the reversed program) backward, reading the byte before the cursor.
template <bool backward>
int re_dfa::scan(const unsigned char *p, const unsigned char *const stop, bool at_begin, bool end_allowed) {
    auto byte = [&p] { return backward ? p[-1] : *p; };
    auto advance = [&p] { backward ? --p : ++p; };
    int32_t s = initial_state(at_begin);
    int32_t search_state = engine.anchored ? dead : initial_state(false);
    const bool skipping = !backward && !engine.anchored && (engine.first_known || !engine.prefix.empty());
    const size_t width = static_cast<size_t>(classes);
    while (s >= 0 && p != stop) {
        if (skipping && s == search_state) {
            // Only the search thread is alive: jump to where a match may begin.
            const char *next = engine.next_candidate(reinterpret_cast<const char *>(p),
                                                     reinterpret_cast<const char *>(stop));
            if (!next) break;
            p = reinterpret_cast<const unsigned char *>(next);
        }
        // Follow known transitions until one is missing or the state is
        // the search state again.
        const int32_t *row = table.data();
        int32_t t;
        while ((t = row[static_cast<size_t>(s) * width + class_of[byte()]]) >= 0) {
            s = t;
            advance();
            if (p == stop || (skipping && s == search_state)) break;
        }
        if (t >= 0) continue;
        if (t == unknown) {
            if (states.size() >= max_states || stored_threads >= max_stored_threads) {
                // Start the table afresh, keeping the current state.
                state current = states[s];
                reset();
                s = intern(std::move(current.threads), current.at_begin);
                search_state = engine.anchored ? dead : initial_state(false);
            }
            t = step(s, class_of[byte()]);
        }
        s = t;
        advance();
    }
    if (s == matching) return RE_OK;
    if (s == dead) return RE_NOMATCH;
    return states[s].match_at_end && end_allowed ? RE_OK : RE_NOMATCH;
}

// Reads backward from `p` to `stop` with the automaton that goes on after
// matches: the last position where a match was reached, or null.
const unsigned char *re_dfa::furthest_back(const unsigned char *p, const unsigned char *const stop, bool at_begin,
                                           bool end_allowed) {
    const unsigned char *found = nullptr;
    const size_t width = static_cast<size_t>(classes);
    int32_t s = initial_state(at_begin);
    while (s >= 0) {
        if (states[s].matched) found = p;
        if (p == stop) {
            if (states[s].match_at_end && end_allowed) found = p;
            break;
        }
        unsigned char byte_class = class_of[p[-1]];
        int32_t t = table[static_cast<size_t>(s) * width + byte_class];
        if (t == unknown) {
            if (states.size() >= max_states || stored_threads >= max_stored_threads) {
                state current = states[s];
                reset();
                s = intern(std::move(current.threads), current.at_begin, current.matched);
            }
            t = step(s, byte_class);
        }
        s = t;
        --p;
    }
    return found;
}

int re_dfa_matches(re_engine *engine, const re_subject &subject) {
    if (!engine->required_present(subject.begin, subject.end)) return RE_NOMATCH;
    const auto *begin = reinterpret_cast<const unsigned char *>(subject.begin);
    const auto *end = reinterpret_cast<const unsigned char *>(subject.end);
    bool bol = !(subject.options & RE_NOTBOL), eol = !(subject.options & RE_NOTEOL);
    if (re_engine *reversed = engine->reversed.get()) {
        // Every match ends at the end: read backward from there, with the
        // roles of the two anchors exchanged.
        if (!reversed->dfa) reversed->dfa.reset(new re_dfa(*reversed, false));
        return reversed->dfa->scan<true>(end, begin, eol, bol);
    }
    if (!engine->dfa) engine->dfa.reset(new re_dfa(*engine, false));
    return engine->dfa->scan<false>(begin, end, bol, eol);
}

int re_dfa_match_to_end(re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    if (!engine->required_present(subject.begin, subject.end)) return RE_NOMATCH;
    re_engine *reversed = engine->reversed.get();
    if (!reversed->leftmost_dfa) reversed->leftmost_dfa.reset(new re_dfa(*reversed, true));
    const auto *begin = reinterpret_cast<const unsigned char *>(subject.begin);
    const auto *end = reinterpret_cast<const unsigned char *>(subject.end);
    bool bol = !(subject.options & RE_NOTBOL), eol = !(subject.options & RE_NOTEOL);
    const unsigned char *start = reversed->leftmost_dfa->furthest_back(end, begin, eol, bol);
    if (!start) return RE_NOMATCH;
    if (count > 0) positions[0] = {reinterpret_cast<const char *>(start), subject.end};
    return RE_OK;
}
