// Placeholder implementation until the compiler and matchers land.
#include "regex/regex.h"

#include <cstdlib>
#include <cstring>

// Reports RE_INTERNAL from each function that returns a code, storing the same value in the
// record, while the text functions answer "internal error" without looking at their arguments.
// Compiling nulls the storage, program and engine pointers, so the record owns nothing and
// releasing it only has to clear a pointer.
int re_compile(re_compiled *record, const char *, unsigned options) {
    record->error = RE_INTERNAL;
    record->options = static_cast<uint16_t>(options);
    record->next_group = 1;
    record->storage = nullptr;
    record->program = nullptr;
    record->engine = nullptr;
    return RE_INTERNAL;
}
int re_execute(re_compiled *record, const char *, int, re_position *, unsigned) { return record->error = RE_INTERNAL; }
int re_execute_n(re_compiled *record, const char *, size_t, int, re_position *, unsigned) { return record->error = RE_INTERNAL; }
int re_matches(re_compiled *record, const char *, unsigned) { return record->error = RE_INTERNAL; }
int re_matches_n(re_compiled *record, const char *, size_t, unsigned) { return record->error = RE_INTERNAL; }
// Even with RE_INTERNAL returned, *result receives a malloc'd copy of the subject that the caller
// must free, or null for a null subject.
int substitute(re_compiled *record, const char *, const char *subject, char **result, size_t, int16_t *count) {
    *result = subject ? strdup(subject) : nullptr;
    *count = 0;
    return record->error = RE_INTERNAL;
}
const char *re_error_text(const re_compiled *) { return "internal error"; }
const char *re_code_text(int) { return "internal error"; }
void re_free(re_compiled *record) { record->storage = nullptr; }
