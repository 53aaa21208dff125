// Helpers shared by the regex tests: compile a pattern into an owned
// record, and describe a match as text so that tables can state it.
#pragma once

#include "regex/engines.h"
#include "regex/regex.h"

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

// Runs re_execute on the chosen engine and describes the result.
inline std::string run(re_compiled &record, const std::string &subject, int count, unsigned options,
                       bool reference) {
    re_position positions[10];
    re_use_reference_engine(reference);
    int result = re_execute_n(&record, subject.data(), subject.size(), count, positions, options);
    re_use_reference_engine(false);
    return describe(result, subject.data(), positions, count);
}

}  // namespace regex_test
