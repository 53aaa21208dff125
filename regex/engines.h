// The matching engines behind re_execute and re_matches.  Every engine
// gives the result of the backtracking order; the backtracking matcher is
// the reference (and the only engine for back-references).
#pragma once

#include "regex/program.h"

// A subject: [begin, end) and the execution options.
struct re_subject {
    const char *begin;
    const char *end;
    unsigned options;
};

// The reference engine: runs the node program with an explicit stack.
// `positions` must hold `count` entries (count >= 0).
int re_backtrack(const re_compiled *record, const re_subject &subject, int count,
                 re_position *positions);

// Linear-time engines (record->engine must be set): positions by a
// breadth-first simulation with thread priority, match only by a lazily
// built automaton.
int re_pike_execute(const re_engine *engine, const re_subject &subject, int count,
                    re_position *positions);
int re_dfa_matches(re_engine *engine, const re_subject &subject);
// Positions for a program that every match of ends at the end of the
// subject (the engine's `reversed` is set) and that has no groups, or when
// only the whole match is asked for: the leftmost match, found by reading
// backward from the end.
int re_dfa_match_to_end(re_engine *engine, const re_subject &subject, int count, re_position *positions);
// Positions when only the whole match is asked for or the program has no
// groups: where the first match ends by an automaton that keeps the
// backtracking order, where it starts by reading backward from there.
// RE_INTERNAL should the backward reading not find the start.
int re_dfa_first_match(re_engine *engine, const re_subject &subject, int count, re_position *positions);

// Positions for short subjects: the backtracking order on the instruction
// array, trying each (instruction, position) pair at most once.  Usable
// when the program size times the subject length is small enough.
bool re_bitstate_fits(const re_engine *engine, const re_subject &subject);
int re_bitstate_execute(re_engine *engine, const re_subject &subject, int count, re_position *positions);

// Positions for the programs whose matches are runs of bytes (the
// engine's `run` is set): the first byte of the set, and the bytes of the
// set after it when the run is the longest.
int re_byte_run_execute(const re_engine *engine, const re_subject &subject, int count, re_position *positions);

// Bounds of the backtracking matcher: stack entries and steps per run.
// Exceeding either gives RE_INTERNAL.  Tests and fuzzing lower them.
struct re_backtrack_limits {
    size_t max_stack;
    size_t max_steps;
};
re_backtrack_limits re_set_backtrack_limits(re_backtrack_limits limits);
// The number of runs so far that ended because a bound was exceeded.
size_t re_backtrack_exhaustions();

// Which engine re_execute, re_matches and substitute use: normally chosen
// per query; differential tests force one to compare them.  The fast
// engines are only used for patterns without back-references.
enum class re_engine_choice { automatic, reference, breadth_first, short_subject, whole_match_automata };
void re_choose_engine(re_engine_choice choice);

// The search behind re_execute_n, without the checks of its arguments
// (`count` >= 0 entries of `positions`) and without storing the result:
// the engine chosen per query, a plain-text pattern found by one search
// for its text.
int re_search(re_compiled *record, const re_subject &subject, int count, re_position *positions);

// The length of the text a plain-text pattern is, when re_search finds it
// by one search for that text (a match is then exactly that text and has
// no groups); 0 for every other pattern or engine choice.
size_t re_literal_length(const re_compiled *record);
// That text (re_literal_length bytes), when re_literal_length is not 0.
const char *re_literal_text(const re_compiled *record);
