// Fuzz target: compile, execute and substitute with arbitrary patterns,
// options, subjects and templates; the engines must agree with the
// backtracking matcher wherever it gives an answer.
//
// Input layout: one byte of compile options, one of execution options, then
// pattern, subject and replacement separated by NUL bytes.
#include "regex/tests/test_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string next_field(const uint8_t *&data, const uint8_t *end) {
    const uint8_t *stop = static_cast<const uint8_t *>(memchr(data, 0, static_cast<size_t>(end - data)));
    if (!stop) stop = end;
    std::string field(reinterpret_cast<const char *>(data), static_cast<size_t>(stop - data));
    data = stop < end ? stop + 1 : end;
    return field;
}

void check(bool condition) {
    if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    unsigned compile_options = data[0] & (RE_EXTENDED | RE_NOSUB | RE_ICASE | RE_NEWLINE_OK | RE_WHOLE);
    unsigned exec_options = (data[1] & 1 ? RE_NOTBOL : 0) | (data[1] & 2 ? RE_NOTEOL : 0);
    int selector = (data[1] >> 2) & 3;
    const uint8_t *cursor = data + 2, *end = data + size;
    std::string pattern = next_field(cursor, end);
    std::string subject = next_field(cursor, end);
    std::string replacement = next_field(cursor, end);
    // Time grows with pattern size times subject size: keep both moderate.
    if (pattern.size() > 256) pattern.resize(256);
    if (subject.size() > 1024) subject.resize(1024);

    // Bounded backtracking keeps hostile back-reference patterns quick.
    re_backtrack_limits old = re_set_backtrack_limits({1u << 16, 1u << 14});
    re_compiled record{};
    if (re_compile(&record, pattern.c_str(), compile_options) == RE_OK) {
        using regex_test::run;
        using regex_test::substituted;
        size_t exhausted = re_backtrack_exhaustions();
        std::string expected = run(record, subject, 10, exec_options, re_engine_choice::reference);
        std::string expected_text =
            substituted(record, replacement.c_str(), subject, selector, re_engine_choice::reference);
        int match_only = re_matches_n(&record, subject.data(), subject.size(), exec_options);
        if (record.engine && re_backtrack_exhaustions() == exhausted) {
            check((match_only == RE_OK) == (expected != "no match"));
            for (re_engine_choice engine : regex_test::engines) {
                check(run(record, subject, 10, exec_options, engine) == expected);
                check(substituted(record, replacement.c_str(), subject, selector, engine) == expected_text);
            }
            // The whole match alone, which has engines of its own.
            std::string whole = run(record, subject, 1, exec_options, re_engine_choice::reference);
            if (re_backtrack_exhaustions() == exhausted)
                for (re_engine_choice engine : {re_engine_choice::whole_match_automata, re_engine_choice::automatic})
                    check(run(record, subject, 1, exec_options, engine) == whole);
        }
        re_error_text(&record);
    }
    re_free(&record);
    re_set_backtrack_limits(old);
    return 0;
}
