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
//
// In the mode that keeps a state's threads in the backtracking order (the
// order a breadth-first simulation with thread priority keeps them in),
// the threads after a match are dropped where it is reached and no later
// start is tried: the last match reached is where the first match of the
// backtracking order ends.  Its start is then the leftmost one of the
// matches that end there, found by reading the reversed program backward.
#include "regex/automaton.h"
#include "regex/engines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t max_states = 4096;
constexpr size_t max_stored_threads = 1u << 20;  // over all states
constexpr int32_t unknown = -1;
constexpr int32_t matching = -2;
constexpr int32_t dead = -3;

}  // namespace

enum class re_dfa_mode {
    first_match,   // match or no match: the run ends at a match
    past_matches,  // a match does not end the run
    first_end,     // threads in order, cut after a match: where the first match ends
};

struct re_dfa {
    struct state {
        std::vector<int32_t> threads;  // consuming instructions and pending '$'
        bool at_begin;
        bool match_at_end;
        bool matched;    // going on after matches: a match was reached here
        bool searching;  // first_end: no match yet, a new start is tried at each byte
    };

    re_dfa(const re_engine &engine, re_dfa_mode mode)
        : engine(engine), past_matches(mode != re_dfa_mode::first_match), ordered(mode == re_dfa_mode::first_end),
          closure(engine.program.size()) {
        build_classes();
    }

    const re_engine &engine;
    const bool past_matches;  // a match does not end the run
    const bool ordered;       // first_end
    unsigned char class_of[256] = {};
    unsigned char representative[256] = {};
    int classes = 1;
    std::vector<state> states;
    std::vector<uint8_t> matched_at;  // states[i].matched, quicker to read
    // The bytes that leave a state which every other byte keeps (at most
    // three of them): a run of the others is passed over by a search.
    struct escapes {
        int8_t count = escapes_unknown;  // 0 to 3, or one of the two below
        unsigned char bytes[3] = {};
    };
    static constexpr int8_t escapes_unknown = -1, escapes_many = 4;
    std::vector<escapes> escapes_of;
    size_t stored_threads = 0;
    std::vector<int32_t> table;
    std::unordered_map<std::string, int32_t> index;
    int32_t initial[2] = {unknown, unknown};  // by "at the start of the subject"
    re_closure closure;

    void build_classes();
    void refine(const std::bitset<256> &members);
    int32_t intern(std::vector<int32_t> threads, bool at_begin, bool matched = false, bool searching = false);
    int32_t intern(state &&current) {
        return intern(std::move(current.threads), current.at_begin, current.matched, current.searching);
    }
    // The state before the first byte (known after the first run).
    int32_t initial_state(bool at_begin) {
        int32_t id = initial[at_begin];
        return id != unknown ? id : build_initial_state(at_begin);
    }
    int32_t build_initial_state(bool at_begin);
    int32_t step(int32_t from, unsigned char byte_class);
    int32_t step_in_order(int32_t from, unsigned char c);
    void reset();
    // The table is full: emptied, keeping the state `s` (its new number).
    int32_t reset_keeping(int32_t s) {
        state current = states[s];
        reset();
        return intern(std::move(current));
    }
    bool full() const { return states.size() >= max_states || stored_threads >= max_stored_threads; }
    // The state's escapes, found the first time (every transition of the
    // state computed); escapes_many when there are more than three.
    const escapes &escapes_from(int32_t s) {
        if (escapes_of[s].count == escapes_unknown) find_escapes(s);
        return escapes_of[s];
    }
    void find_escapes(int32_t s);
    template <bool backward>
    int scan(const unsigned char *p, const unsigned char *stop, bool at_begin, bool end_allowed);
    const unsigned char *furthest_back(const unsigned char *p, const unsigned char *stop, bool at_begin,
                                       bool end_allowed);
    const unsigned char *first_match_end(const unsigned char *p, const unsigned char *stop, bool at_begin,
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

int32_t re_dfa::intern(std::vector<int32_t> threads, bool at_begin, bool matched, bool searching) {
    if (!ordered) std::sort(threads.begin(), threads.end());
    std::string key(reinterpret_cast<const char *>(threads.data()), threads.size() * sizeof(int32_t));
    key += at_begin ? 'b' : '-';
    key += matched ? 'm' : '-';
    key += searching ? 's' : '-';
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
    states.push_back({std::move(threads), at_begin, match_at_end, matched, searching});
    matched_at.push_back(matched);
    escapes_of.emplace_back();
    table.resize(table.size() + static_cast<size_t>(classes), unknown);
    index.emplace(std::move(key), id);
    return id;
}

int32_t re_dfa::build_initial_state(bool at_begin) {
    int32_t &id = initial[at_begin];
    std::vector<int32_t> threads;
    closure.next_walk();
    bool found_match = closure.walk(engine, engine.start, at_begin, false, threads, ordered);
    if (found_match && !past_matches) return matching;
    bool searching = ordered && !found_match && !engine.anchored;
    id = threads.empty() && !found_match ? dead : intern(std::move(threads), at_begin, found_match, searching);
    return id;
}

void re_dfa::reset() {
    states.clear();
    matched_at.clear();
    escapes_of.clear();
    stored_threads = 0;
    table.clear();
    index.clear();
    initial[0] = initial[1] = unknown;
}

// A step of the first_end mode: the threads in order, each one's
// successors after those of the threads before it, the new start last;
// a match drops every thread after it, and every start from then on.
int32_t re_dfa::step_in_order(int32_t from, unsigned char c) {
    std::vector<int32_t> threads;
    closure.next_walk();
    bool found_match = false;
    for (int32_t pc : states[from].threads) {
        const re_inst &inst = engine.program[pc];
        if (re_op_consumes(inst.op) && engine.accepts(inst, c) &&
            (found_match = closure.walk(engine, inst.x, false, false, threads, true)))
            break;
    }
    bool searching = states[from].searching;
    if (!found_match && searching) found_match = closure.walk(engine, engine.start, false, false, threads, true);
    if (found_match) searching = false;
    return threads.empty() && !found_match ? dead : intern(std::move(threads), false, found_match, searching);
}

int32_t re_dfa::step(int32_t from, unsigned char byte_class) {
    unsigned char c = representative[byte_class];
    if (ordered) {
        int32_t target = step_in_order(from, c);
        table[static_cast<size_t>(from) * classes + byte_class] = target;
        return target;
    }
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

void re_dfa::find_escapes(int32_t s) {
    bool leaves[256] = {};
    for (int byte_class = 0; byte_class < classes; ++byte_class) {
        int32_t t = table[static_cast<size_t>(s) * classes + byte_class];
        if (t == unknown) {
            if (full()) {   // no room for the states the transitions reach
                escapes_of[s].count = escapes_many;
                return;
            }
            t = step(s, static_cast<unsigned char>(byte_class));
        }
        leaves[byte_class] = t != s;
    }
    escapes found;
    found.count = 0;
    for (unsigned c = 0; c < 256; ++c) {
        if (!leaves[class_of[c]]) continue;
        if (found.count == 3) {
            found.count = escapes_many;
            break;
        }
        found.bytes[found.count++] = static_cast<unsigned char>(c);
    }
    escapes_of[s] = found;
}

namespace {

inline bool is_escape(const unsigned char *bytes, int count, unsigned char c) {
    return (count > 0 && c == bytes[0]) || (count > 1 && c == bytes[1]) || (count > 2 && c == bytes[2]);
}

// The first escape at or after p, or stop.
const unsigned char *next_escape(const unsigned char *bytes, int count, const unsigned char *p,
                                 const unsigned char *stop) {
    if (count == 0) return stop;
    if (count == 1) {
        const void *found = memchr(p, bytes[0], static_cast<size_t>(stop - p));
        return found ? static_cast<const unsigned char *>(found) : stop;
    }
    while (p != stop && !is_escape(bytes, count, *p)) ++p;
    return p;
}

// Reading backward from p: the place after the last escape before p, or stop.
const unsigned char *previous_escape(const unsigned char *bytes, int count, const unsigned char *stop,
                                     const unsigned char *p) {
    if (count == 0) return stop;
    if (count == 1) {
        const void *found = memrchr(stop, bytes[0], static_cast<size_t>(p - stop));
        return found ? static_cast<const unsigned char *>(found) + 1 : stop;
    }
    while (p != stop && !is_escape(bytes, count, p[-1])) --p;
    return p;
}

}  // namespace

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
            if (full()) {
                // Start the table afresh, keeping the current state.
                s = reset_keeping(s);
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
        if (matched_at[s]) found = p;
        if (p == stop) {
            if (states[s].match_at_end && end_allowed) found = p;
            break;
        }
        unsigned char byte_class = class_of[p[-1]];
        int32_t t = table[static_cast<size_t>(s) * width + byte_class];
        if (t == s && escapes_of[s].count != escapes_many) {
            const escapes &run = escapes_from(s);
            if (run.count != escapes_many) {   // the state is kept back to the last escape
                p = previous_escape(run.bytes, run.count, stop, p);
                continue;
            }
        }
        if (t == unknown) {
            if (full()) s = reset_keeping(s);
            t = step(s, byte_class);
        }
        s = t;
        --p;
    }
    return found;
}

// Reads forward from `p` to `stop` with the first_end automaton: where the
// first match of the backtracking order ends, or null when none does.
const unsigned char *re_dfa::first_match_end(const unsigned char *p, const unsigned char *const stop,
                                             bool at_begin, bool end_allowed) {
    const unsigned char *found = nullptr;
    const size_t width = static_cast<size_t>(classes);
    int32_t s = initial_state(at_begin);
    int32_t search_state = engine.anchored ? dead : initial_state(false);
    // While only the new starts are alive, the bytes no match can begin
    // with change nothing: the search jumps to where one may begin.
    const bool skipping = !engine.anchored && (engine.first_known || !engine.prefix.empty()) &&
                          search_state >= 0 && states[search_state].searching;
    if (s >= 0 && matched_at[s]) found = p;
    while (s >= 0) {
        if (p == stop) {
            if (states[s].match_at_end && end_allowed) found = p;
            break;
        }
        if (skipping && s == search_state) {
            const char *next = engine.next_candidate(reinterpret_cast<const char *>(p),
                                                     reinterpret_cast<const char *>(stop));
            p = next ? reinterpret_cast<const unsigned char *>(next) : stop;
            if (!next) continue;
        }
        // Follow known transitions until one is missing, the state is the
        // search state again or the subject ends.
        const int32_t *row = table.data();
        const uint8_t *matched_here = matched_at.data();
        int32_t t;
        const escapes *run = escapes_of.data();
        while ((t = row[static_cast<size_t>(s) * width + class_of[*p]]) >= 0) {
            if (t == s && run[s].count != escapes_many) break;
            s = t;
            ++p;
            if (matched_here[s]) found = p;
            if (p == stop || (skipping && s == search_state)) break;
        }
        if (t == s) {
            // A byte that keeps the state: the bytes up to its next escape
            // keep it too.
            const escapes &kept = escapes_from(s);
            if (kept.count != escapes_many) {
                p = next_escape(kept.bytes, kept.count, p, stop);
                if (matched_at[s]) found = p;
            }
            continue;
        }
        if (t >= 0) continue;
        if (t == unknown) {
            if (full()) {
                s = reset_keeping(s);
                search_state = engine.anchored ? dead : initial_state(false);
            }
            t = step(s, class_of[*p]);
        }
        s = t;
        ++p;
        if (s >= 0 && matched_at[s]) found = p;
    }
    return found;
}

namespace {

// A subject as the automata read it.
struct subject_bytes {
    const unsigned char *begin, *end;
    bool bol, eol;  // whether '^' may match at the start, '$' at the end
    explicit subject_bytes(const re_subject &subject)
        : begin(reinterpret_cast<const unsigned char *>(subject.begin)),
          end(reinterpret_cast<const unsigned char *>(subject.end)), bol(!(subject.options & RE_NOTBOL)),
          eol(!(subject.options & RE_NOTEOL)) {}
};

// Where the leftmost match ending at `match_end` starts: the reversed
// program read backward from there; null when none ends there.
const unsigned char *leftmost_start(re_engine &reversed, const subject_bytes &bytes, const unsigned char *match_end) {
    if (!reversed.leftmost_dfa) reversed.leftmost_dfa.reset(new re_dfa(reversed, re_dfa_mode::past_matches));
    return reversed.leftmost_dfa->furthest_back(match_end, bytes.begin, match_end == bytes.end && bytes.eol,
                                                bytes.bol);
}

}  // namespace

int re_dfa_matches(re_engine *engine, const re_subject &subject) {
    if (!engine->required_present(subject.begin, subject.end)) return RE_NOMATCH;
    subject_bytes bytes(subject);
    if (re_engine *reversed = engine->reversed.get()) {
        // Every match ends at the end: read backward from there, with the
        // roles of the two anchors exchanged.
        if (!reversed->dfa) reversed->dfa.reset(new re_dfa(*reversed, re_dfa_mode::first_match));
        return reversed->dfa->scan<true>(bytes.end, bytes.begin, bytes.eol, bytes.bol);
    }
    if (!engine->dfa) engine->dfa.reset(new re_dfa(*engine, re_dfa_mode::first_match));
    return engine->dfa->scan<false>(bytes.begin, bytes.end, bytes.bol, bytes.eol);
}


int re_dfa_match_to_end(re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    if (!engine->required_present(subject.begin, subject.end)) return RE_NOMATCH;
    subject_bytes bytes(subject);
    const unsigned char *start = leftmost_start(*engine->reversed, bytes, bytes.end);
    if (!start) return RE_NOMATCH;
    if (count > 0) positions[0] = {reinterpret_cast<const char *>(start), subject.end};
    return RE_OK;
}

int re_dfa_first_match(re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
    if (!engine->required_present(subject.begin, subject.end)) return RE_NOMATCH;
    if (!engine->first_end_dfa) engine->first_end_dfa.reset(new re_dfa(*engine, re_dfa_mode::first_end));
    subject_bytes bytes(subject);
    const unsigned char *match_end = engine->first_end_dfa->first_match_end(bytes.begin, bytes.end, bytes.bol, bytes.eol);
    if (!match_end) return RE_NOMATCH;
    // An anchored program is tried at the start of the subject only.
    const unsigned char *start = bytes.begin;
    if (!engine->anchored) {
        if (!engine->backward) engine->backward = re_reverse_program(*engine);
        if (!engine->backward) return RE_INTERNAL;
        start = leftmost_start(*engine->backward, bytes, match_end);
        if (!start) return RE_INTERNAL;
    }
    if (count > 0) positions[0] = {reinterpret_cast<const char *>(start), reinterpret_cast<const char *>(match_end)};
    return RE_OK;
}
