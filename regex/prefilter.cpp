// How the engines skip text that cannot hold a match: the bytes a match
// can begin with, the literal every match begins with or contains, and the
// search for the next place where a match may start.
#include "regex/automaton.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>

namespace {

// The bytes a match can begin with; false when a match may consume nothing.
bool collect_first_bytes(re_engine &engine) {
    re_closure closure(engine.program.size());
    std::vector<int32_t> waiting;
    if (closure.walk(engine, engine.start, true, false, waiting)) return false;
    for (int32_t pc : waiting) {
        const re_inst &inst = engine.program[pc];
        if (inst.op == OP_EOL) return false;
        for (unsigned c = 0; c < 256; ++c)
            if (engine.accepts(inst, static_cast<unsigned char>(c))) engine.first_bytes[c] = true;
    }
    return true;
}

void find_prefix(re_engine &engine) {
    int32_t pc = re_skip_marks(engine, engine.start);
    while (engine.program[pc].op == OP_CHAR && engine.prefix.size() < 64) {
        engine.prefix += static_cast<char>(engine.program[pc].c1);
        pc = re_skip_marks(engine, engine.program[pc].x);
    }
}

// Whether the program is: mark 0, the prefix's characters, mark 1, match.
bool is_pure_literal(const re_engine &engine) {
    const std::vector<re_inst> &program = engine.program;
    int32_t pc = engine.start;
    if (program[pc].op != OP_MARK || program[pc].slot_or_set != 0) return false;
    pc = program[pc].x;
    for (size_t i = 0; i < engine.prefix.size(); ++i) {
        if (program[pc].op != OP_CHAR) return false;
        pc = program[pc].x;
    }
    if (program[pc].op != OP_MARK || program[pc].slot_or_set != 1) return false;
    return program[program[pc].x].op == OP_MATCH;
}

// The bytes an instruction accepts, as a list; false when there are more
// than `limit`.
bool accepted_bytes(const re_engine &engine, const re_inst &inst, size_t limit, std::vector<uint8_t> &out) {
    out.clear();
    for (unsigned c = 0; c < 256; ++c) {
        if (!engine.accepts(inst, static_cast<unsigned char>(c))) continue;
        if (out.size() == limit) return false;
        out.push_back(static_cast<uint8_t>(c));
    }
    return true;
}

// The pairs of bytes every match begins with: for each instruction that
// can read the first byte, its bytes times the bytes the instructions
// reached after it can read.  False when a match may be shorter than two
// bytes (it may end, or wait for the end, after one) or when there are
// more pairs than the engine holds.
bool collect_first_pairs(re_engine &engine) {
    constexpr size_t limit = re_engine::max_pairs;
    re_closure closure(engine.program.size());
    std::vector<int32_t> first, second;
    std::vector<uint8_t> first_bytes, second_bytes;
    if (closure.walk(engine, engine.start, true, false, first)) return false;
    int pairs = 0;
    for (int32_t pc : first) {
        const re_inst &inst = engine.program[pc];
        if (inst.op == OP_EOL || !accepted_bytes(engine, inst, limit, first_bytes)) return false;
        second.clear();
        closure.next_walk();
        if (closure.walk(engine, inst.x, false, false, second)) return false;
        for (int32_t next : second) {
            const re_inst &then = engine.program[next];
            if (then.op == OP_EOL || !accepted_bytes(engine, then, limit, second_bytes)) return false;
            for (uint8_t a : first_bytes) {
                for (uint8_t b : second_bytes) {
                    bool known = false;
                    for (int k = 0; k < pairs; ++k)
                        known |= engine.pair_first[k] == a && engine.pair_second[k] == b;
                    if (known) continue;
                    if (pairs == static_cast<int>(limit)) return false;
                    engine.pair_first[pairs] = a;
                    engine.pair_second[pairs++] = b;
                }
            }
        }
    }
    engine.pair_count = pairs;
    return pairs > 0;
}

}  // namespace

void re_analyse_skipping(re_engine &engine, const re_analysis &analysis) {
    if (engine.anchored) return;
    engine.first_known = collect_first_bytes(engine) && engine.first_bytes.count() < 256;
    for (unsigned c = 0; c < 256; ++c) engine.first_byte_table[c] = engine.first_bytes[c];
    engine.first_count = 0;
    if (engine.first_known && engine.first_bytes.count() <= sizeof engine.first_list)
        for (unsigned c = 0; c < 256; ++c)
            if (engine.first_bytes[c]) engine.first_list[engine.first_count++] = static_cast<uint8_t>(c);
    if (engine.first_known && !collect_first_pairs(engine)) engine.pair_count = 0;
    find_prefix(engine);
    engine.literal = !engine.prefix.empty() && is_pure_literal(engine);
    if (engine.prefix.empty() && analysis.required) {
        const re_node *node = analysis.required;
        if (node->kind == R_CHAR)
            engine.required.assign(1, static_cast<char>(node->operand.chars[0]));
        else
            engine.required.assign(reinterpret_cast<const char *>(node->operand.text + 1), node->operand.text[0]);
    }
}

namespace {

// Skips sixteen bytes at a time while none of them is one of the `count`
// (1 to 3) bytes of `wanted`; returns where the byte-wise search goes on.
const char *skip_to_any(const char *p, const char *end, const uint8_t *wanted, int count) {
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi8(static_cast<char>(wanted[0]));
    const __m128i b = _mm_set1_epi8(static_cast<char>(wanted[count > 1 ? 1 : 0]));
    const __m128i c = _mm_set1_epi8(static_cast<char>(wanted[count > 2 ? 2 : 0]));
    for (; end - p >= 16; p += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b)),
                                    _mm_cmpeq_epi8(block, c));
        if (int mask = _mm_movemask_epi8(hits)) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#else
    (void)end, (void)wanted, (void)count;
#endif
    return p;
}

#ifdef __SSE2__
// The positions among the sixteen from `p` where one of the N pairs
// begins, as a bit mask (bit i: position p + i); reads p[0] to p[16].
template <int N>
unsigned pair_hits(const char *p, const uint8_t *first, const uint8_t *second) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
    __m128i hits = _mm_setzero_si128();
    for (int k = 0; k < N; ++k)
        hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(static_cast<char>(first[k]))),
                                                _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(second[k])))));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// Sixteen positions at a time; the last block overlaps the one before it
// (the positions already searched masked out), so that no position is
// left over.  At least seventeen bytes must lie between p and end.
template <int N>
const char *find_pair_blocks(const char *p, const char *end, const uint8_t *first, const uint8_t *second) {
    for (; end - p > 16; p += 16)
        if (unsigned mask = pair_hits<N>(p, first, second)) return p + __builtin_ctz(mask);
    if (end - p <= 1) return nullptr;
    const char *last = end - 17;
    unsigned mask = pair_hits<N>(last, first, second) >> (p - last);
    return mask ? p + __builtin_ctz(mask) : nullptr;
}
#endif

// The first position at or after `p` where one of the engine's pairs of
// bytes begins, or null.
const char *find_pair(const re_engine &engine, const char *p, const char *end) {
    const uint8_t *first = engine.pair_first, *second = engine.pair_second;
#ifdef __SSE2__
    if (end - p > 16) {
        switch (engine.pair_count) {
        case 1: return find_pair_blocks<1>(p, end, first, second);
        case 2: return find_pair_blocks<2>(p, end, first, second);
        case 3: return find_pair_blocks<3>(p, end, first, second);
        default: return find_pair_blocks<4>(p, end, first, second);
        }
    }
#endif
    for (; end - p > 1; ++p) {
        if (!engine.first_byte_table[static_cast<unsigned char>(*p)]) continue;
        for (int k = 0; k < engine.pair_count; ++k)
            if (p[0] == static_cast<char>(first[k]) && p[1] == static_cast<char>(second[k])) return p;
    }
    return nullptr;
}

}  // namespace

const char *re_engine::next_candidate(const char *from, const char *end) const {
    size_t left = static_cast<size_t>(end - from);
    if (prefix.size() >= 2)
        return static_cast<const char *>(memmem(from, left, prefix.data(), prefix.size()));
    if (pair_count > 0) return find_pair(*this, from, end);
    if (prefix.size() == 1) return static_cast<const char *>(memchr(from, prefix[0], left));
    if (!first_known) return from;
    const char *p = from;
    if (first_count > 0) p = skip_to_any(p, end, first_list, first_count);
    for (; p < end; ++p)
        if (first_byte_table[static_cast<unsigned char>(*p)]) return p;
    return nullptr;
}

bool re_engine::find_required(const char *begin, const char *end) const {
    size_t length = static_cast<size_t>(end - begin);
    if (required.size() == 1) return memchr(begin, required[0], length) != nullptr;
    return memmem(begin, length, required.data(), required.size()) != nullptr;
}
