// re_execute and re_matches: check the arguments, then choose the engine.
// Patterns with back-references run on the backtracking matcher; all
// others on the linear-time engines: a plain text is found by one search
// for it, a separator by one search and a loop over its run, a pattern
// whose matches all end at the end by reading backward from there, the
// whole match alone by two automata (where it ends, then where it starts),
// and the groups by the automaton answering first whether there is a match
// at all.
#include "regex/automaton.h"
#include "regex/engines.h"

#include <cstring>

namespace {

enum { private_positions = 10 };

re_engine_choice chosen = re_engine_choice::automatic;

int store(re_compiled *record, int result) {
    record->error = static_cast<int16_t>(result);
    return result;
}

// A pattern that is plain text: one search for it answers both questions.
int find_literal(const re_engine *engine, const re_subject &subject, int count, re_position *positions) {
    const char *found = engine->next_candidate(subject.begin, subject.end);
    if (count == 0) return found ? RE_OK : RE_NOMATCH;
    positions[0] = found ? re_position{found, found + engine->prefix.size()} : re_position{nullptr, nullptr};
    for (int i = 1; i < count; ++i) positions[i] = {nullptr, nullptr};
    return found ? RE_OK : RE_NOMATCH;
}

// Back-references need the positions of the groups they name, however few
// entries the caller asked for: the run uses ten of its own and hands back
// the first `count`.
int backtrack_positions(const re_compiled *record, const re_subject &subject, int count, re_position *positions) {
    if (count >= private_positions) return re_backtrack(record, subject, count, positions);
    re_position own[private_positions];
    int result = re_backtrack(record, subject, private_positions, own);
    for (int i = 0; i < count; ++i) positions[i] = own[i];
    return result;
}

// The engine of a pattern that re_search finds by one search for its
// plain text, or null.
inline const re_engine *plain_text_engine(const re_compiled *record) {
    const re_engine *engine = record->engine;
    return engine && chosen == re_engine_choice::automatic && engine->literal ? engine : nullptr;
}

// Every engine but the plain-text search (kept apart, so that the search
// for a plain text, one per match in a substitution, stays a short call).
[[gnu::noinline]] int search_with_engines(re_compiled *record, const re_subject &subject, int count,
                                          re_position *positions) {
    if (!record->engine || chosen == re_engine_choice::reference)
        return backtrack_positions(record, subject, count, positions);
    if (chosen == re_engine_choice::breadth_first)
        return re_pike_execute(record->engine, subject, count, positions);
    if (chosen == re_engine_choice::short_subject)
        return re_bitstate_execute(record->engine, subject, count, positions);
    const bool whole_match_only = count == 1 || record->engine->slots <= 2;
    if (chosen == re_engine_choice::whole_match_automata && count > 0 && whole_match_only)
        return re_dfa_first_match(record->engine, subject, count, positions);
    if (record->engine->run != re_engine::byte_run::none)
        return re_byte_run_execute(record->engine, subject, count, positions);
    if (count > 0 && whole_match_only) {
        if (record->engine->reversed) return re_dfa_match_to_end(record->engine, subject, count, positions);
        int result = re_dfa_first_match(record->engine, subject, count, positions);
        if (result != RE_INTERNAL) return result;
    }
    if (re_dfa_matches(record->engine, subject) != RE_OK) {
        for (int i = 0; i < count; ++i) positions[i] = {nullptr, nullptr};
        return RE_NOMATCH;
    }
    if (count == 0) return RE_OK;
    if (re_bitstate_fits(record->engine, subject))
        return re_bitstate_execute(record->engine, subject, count, positions);
    return re_pike_execute(record->engine, subject, count, positions);
}

}  // namespace

void re_choose_engine(re_engine_choice choice) { chosen = choice; }

size_t re_literal_length(const re_compiled *record) {
    const re_engine *engine = plain_text_engine(record);
    return engine ? engine->prefix.size() : 0;
}

const char *re_literal_text(const re_compiled *record) { return record->engine->prefix.data(); }

int re_search(re_compiled *record, const re_subject &subject, int count, re_position *positions) {
    if (const re_engine *engine = plain_text_engine(record))
        return find_literal(engine, subject, count, positions);
    return search_with_engines(record, subject, count, positions);
}

int re_execute_n(re_compiled *record, const char *subject, size_t length, int count,
                 re_position *positions, unsigned exec_options) {
    if (!record) return RE_INTERNAL;
    if (!subject || !record->program) return store(record, RE_INTERNAL);
    re_position own[private_positions];
    if (!positions) {
        positions = own;
        count = private_positions;
    }
    if (count < 0) count = 0;
    re_subject span{subject, subject + length, exec_options};
    return store(record, re_search(record, span, count, positions));
}

int re_execute(re_compiled *record, const char *subject, int count, re_position *positions,
               unsigned exec_options) {
    return re_execute_n(record, subject, subject ? strlen(subject) : 0, count, positions, exec_options);
}

int re_matches_n(re_compiled *record, const char *subject, size_t length, unsigned exec_options) {
    if (!record) return RE_INTERNAL;
    if (!subject || !record->program) return store(record, RE_INTERNAL);
    re_subject span{subject, subject + length, exec_options};
    if (!record->engine || chosen == re_engine_choice::reference) {
        re_position own[private_positions];
        return store(record, re_backtrack(record, span, private_positions, own));
    }
    if (record->engine->literal) return store(record, find_literal(record->engine, span, 0, nullptr));
    return store(record, re_dfa_matches(record->engine, span));
}

int re_matches(re_compiled *record, const char *subject, unsigned exec_options) {
    return re_matches_n(record, subject, subject ? strlen(subject) : 0, exec_options);
}
