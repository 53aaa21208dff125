// Fuzz target: compile, execute and substitute with arbitrary patterns,
// options, subjects and templates; the engines must agree with the
// backtracking matcher wherever it gives an answer.
//
// Input layout: one byte of compile options, one of execution options, then
// pattern, subject and replacement separated by NUL bytes.
#include "regex/engines.h"
#include "regex/regex.h"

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

bool same_positions(const re_position *one, const re_position *two, int count) {
    for (int i = 0; i < count; ++i)
        if (one[i].start != two[i].start || one[i].end != two[i].end) return false;
    return true;
}

std::string substituted(re_compiled &record, const std::string &replacement, const std::string &subject,
                        int selector, bool reference) {
    char *result = nullptr;
    int16_t count = static_cast<int16_t>(selector);
    re_use_reference_engine(reference);
    int code = substitute(&record, replacement.c_str(), subject.c_str(), &result, 16, &count);
    re_use_reference_engine(false);
    std::string text = std::to_string(code) + ":" + std::to_string(count) + ":" + (result ? result : "");
    free(result);
    return text;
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
        re_position fast[10], slow[10];
        int fast_result = re_execute_n(&record, subject.data(), subject.size(), 10, fast, exec_options);
        re_use_reference_engine(true);
        int slow_result = re_execute_n(&record, subject.data(), subject.size(), 10, slow, exec_options);
        re_use_reference_engine(false);
        int match_only = re_matches_n(&record, subject.data(), subject.size(), exec_options);
        if (slow_result != RE_INTERNAL && record.engine) {
            check(fast_result == slow_result);
            check(match_only == slow_result);
            check(same_positions(fast, slow, 10));
            check(substituted(record, replacement, subject, selector, false) ==
                  substituted(record, replacement, subject, selector, true));
        } else {
            substituted(record, replacement, subject, selector, false);
        }
        re_error_text(&record);
    }
    re_free(&record);
    re_set_backtrack_limits(old);
    return 0;
}
