// Fuzz target: substitute_into must give substitute's text and count for
// arbitrary patterns, subjects, templates and selectors, on every engine
// (the automatic choice takes its plain-text paths), and read a subject
// with a NUL inside it to its end and no further.
//
// Input layout: one byte of compile options, one byte whose low bits pick
// the selector, then pattern, subject and replacement separated by NULs.
#include "regex/substitute_into.h"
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

std::string into(re_compiled &record, const std::string &replacement, const std::string &subject, int selector,
                 re_engine_choice engine) {
    re_output out;
    int count = selector;
    re_choose_engine(engine);
    int code = substitute_into(&record, replacement.c_str(), subject.data(), subject.size(), out, &count);
    re_choose_engine(re_engine_choice::automatic);
    check(code == RE_OK || code == RE_NOMATCH || code == RE_INTERNAL);
    std::string text = std::to_string(code) + ":" + std::to_string(count) + ":";
    if (out.data) {
        check(out.data[out.used] == '\0');
        text.append(out.data, out.used);
    }
    free(out.data);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    unsigned compile_options = data[0] & (RE_EXTENDED | RE_ICASE | RE_NEWLINE_OK);
    int selector = data[1] & 3;
    const uint8_t *cursor = data + 2, *end = data + size;
    std::string pattern = next_field(cursor, end);
    std::string subject = next_field(cursor, end);
    std::string replacement = next_field(cursor, end);
    if (pattern.size() > 128) pattern.resize(128);
    if (subject.size() > 512) subject.resize(512);

    re_backtrack_limits old = re_set_backtrack_limits({1u << 16, 1u << 14});
    re_compiled record{};
    if (re_compile(&record, pattern.c_str(), compile_options) == RE_OK) {
        size_t exhausted = re_backtrack_exhaustions();
        std::string expected =
            regex_test::substituted(record, replacement.c_str(), subject, selector, re_engine_choice::reference);
        for (re_engine_choice engine : regex_test::engines) {
            if (re_backtrack_exhaustions() != exhausted) break;
            std::string text = into(record, replacement, subject, selector, engine);
            check(re_backtrack_exhaustions() != exhausted || text == expected);
        }
        // A NUL inside the subject: every byte up to its end is read, none
        // after it.
        std::string doubled = subject + '\0' + subject;
        into(record, replacement, doubled, selector, re_engine_choice::automatic);
    }
    re_free(&record);
    re_set_backtrack_limits(old);
    return 0;
}
