// substitute: the subject with its matches (all, or only the k-th) replaced
// by an expanded template, in a new allocation of its own; the work is
// substitute_into's, on the subject's length up to its NUL.
#include "regex/regex.h"
#include "regex/substitute_into.h"

#include <cstdlib>
#include <cstring>

namespace {

int store(re_compiled *record, int result) {
    record->error = static_cast<int16_t>(result);
    return result;
}

// The result text in an allocation of its final size, when that gives back
// enough for the allocator to use elsewhere.
char *fitted(re_output &out) {
    if (out.size - (out.used + 1) < 32) return out.data;
    char *smaller = static_cast<char *>(realloc(out.data, out.used + 1));
    return smaller ? smaller : out.data;
}

}  // namespace

int substitute(re_compiled *record, const char *replacement, const char *subject, char **result,
               size_t initial_size, int16_t *count) {
    if (!record) return RE_INTERNAL;
    if (!replacement || !subject || !result || !count) return store(record, RE_INTERNAL);
    re_output out;
    out.size = initial_size < 16 ? 16 : initial_size;
    out.data = static_cast<char *>(malloc(out.size));
    if (!out.data) return store(record, RE_ESPACE);
    int replaced = *count;
    int status = substitute_into(record, replacement, subject, strlen(subject), out, &replaced);
    if (status != RE_OK && status != RE_NOMATCH) {
        free(out.data);
        return status;
    }
    *result = fitted(out);
    *count = static_cast<int16_t>(replaced);
    return status;
}
