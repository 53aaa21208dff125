// Fuzz target: substitute_into must give, on every engine (the automatic
// choice takes its plain-text paths), the text and count that substitute
// (its wrapper) gives on the reference engine, for arbitrary patterns,
// subjects, templates and selectors, and read a subject with a NUL inside
// it to its end and no further.
//
// Input layout: one byte of compile options, one byte whose low bits pick
// the selector, one byte each for the lengths of the pattern and of the
// replacement, then the pattern, the replacement and the subject (which may
// hold NUL bytes).
#include "regex/substitute_into.h"
#include "regex/tests/test_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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
    if (size < 4 || size > 4096) return 0;
    unsigned compile_options = data[0] & (RE_EXTENDED | RE_ICASE | RE_NEWLINE_OK);
    int selector = data[1] & 3;
    size_t pattern_length = data[2] & 0x7f, replacement_length = data[3] & 0x3f;
    const char *text = reinterpret_cast<const char *>(data + 4);
    size_t left = size - 4;
    if (pattern_length > left) pattern_length = left;
    std::string pattern(text, strnlen(text, pattern_length));
    text += pattern_length;
    left -= pattern_length;
    if (replacement_length > left) replacement_length = left;
    std::string replacement(text, strnlen(text, replacement_length));
    std::string subject(text + replacement_length, left - replacement_length);
    if (subject.size() > 512) subject.resize(512);

    re_backtrack_limits old = re_set_backtrack_limits({1u << 16, 1u << 14});
    re_compiled record{};
    if (re_compile(&record, pattern.c_str(), compile_options) == RE_OK) {
        // substitute ends its subject at the first NUL: compare that much,
        // then run the whole subject, NULs and all.
        std::string first(subject.c_str());
        size_t exhausted = re_backtrack_exhaustions();
        std::string expected =
            regex_test::substituted(record, replacement.c_str(), first, selector, re_engine_choice::reference);
        for (re_engine_choice engine : regex_test::engines) {
            if (re_backtrack_exhaustions() != exhausted) break;
            std::string result = into(record, replacement, first, selector, engine);
            check(re_backtrack_exhaustions() != exhausted || result == expected);
        }
        into(record, replacement, subject, selector, re_engine_choice::automatic);
    }
    re_free(&record);
    re_set_backtrack_limits(old);
    return 0;
}
