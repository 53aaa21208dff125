// Helpers shared by the regex tests: compile a pattern into an owned
// record, and describe a match as text so that tables can state it.
#pragma once

#include "regex/engines.h"
#include "regex/regex.h"

#include <cstdlib>
#include <string>

namespace regex_test {

// A compiled expression released at the end of the scope.
struct compiled {
    re_compiled record{};
    int code;
    compiled(const char *pattern, unsigned options = RE_EXTENDED | RE_NEWLINE_OK)
        : code(re_compile(&record, pattern, options)) {}
    ~compiled() { re_free(&record); }
    compiled(const compiled &) = delete;
    compiled &operator=(const compiled &) = delete;
};

// "no match", "error 14", or the groups as "start-end" offsets separated by
// spaces ("-" for a group that took no part), e.g. "0-2 0-1 -".
inline std::string describe(int result, const char *subject, const re_position *positions, int count) {
    if (result == RE_NOMATCH) return "no match";
    if (result != RE_OK) return "error " + std::to_string(result);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        if (!positions[i].start || !positions[i].end)
            text += '-';
        else
            text += std::to_string(positions[i].start - subject) + "-" +
                    std::to_string(positions[i].end - subject);
    }
    return text;
}

// Every engine, the reference first.
constexpr re_engine_choice engines[] = {re_engine_choice::reference, re_engine_choice::breadth_first,
                                        re_engine_choice::short_subject, re_engine_choice::whole_match_automata,
                                        re_engine_choice::automatic};

inline const char *engine_name(re_engine_choice engine) {
    switch (engine) {
    case re_engine_choice::reference: return "reference";
    case re_engine_choice::breadth_first: return "breadth-first";
    case re_engine_choice::short_subject: return "short-subject";
    case re_engine_choice::whole_match_automata: return "whole-match automata";
    default: return "automatic";
    }
}

// Runs re_execute on the chosen engine and describes the result.
inline std::string run(re_compiled &record, const std::string &subject, int count, unsigned options,
                       re_engine_choice engine) {
    re_position positions[10];
    re_choose_engine(engine);
    int result = re_execute_n(&record, subject.data(), subject.size(), count, positions, options);
    re_choose_engine(re_engine_choice::automatic);
    return describe(result, subject.data(), positions, count);
}

// Runs substitute on the chosen engine: "result:replacements:text".
inline std::string substituted(re_compiled &record, const char *replacement, const std::string &subject,
                               int selector, re_engine_choice engine, size_t initial_size = 8) {
    char *result = nullptr;
    int16_t count = static_cast<int16_t>(selector);
    re_choose_engine(engine);
    int code = substitute(&record, replacement, subject.c_str(), &result, initial_size, &count);
    re_choose_engine(re_engine_choice::automatic);
    std::string text = std::to_string(code) + ":" + std::to_string(count) + ":" + (result ? result : "");
    free(result);
    return text;
}

}  // namespace regex_test
