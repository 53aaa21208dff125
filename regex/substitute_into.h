// Substitution into an output the caller owns: the work of `substitute`
// on a subject of known length (a NUL inside it is an ordinary byte), with
// the result added to a growing buffer that the caller may reuse from call
// to call, so that substituting on every record allocates nothing once the
// buffer is big enough.
#pragma once

#include <cstddef>
#include <cstdint>

#include "regex/regex.h"

// The growing text: data[0, used) is the result, with a NUL after it that
// `used` does not count; `size` bytes are allocated (with malloc: the
// owner frees data).  Starts empty.
struct re_output {
    char *data = nullptr;
    size_t size = 0;
    size_t used = 0;
};

// Adds to `out` the `length` bytes at `subject` with matches replaced as
// substitute replaces them: '&' is the match, "\d" group d, "\c" the
// character c; on entry *count 0 replaces every match, k > 0 only the k-th,
// and on return it holds the number of replacements.  Returns RE_OK (at
// least one replacement), RE_NOMATCH (none: the subject was added as it
// is), RE_ESPACE (memory ran out; out keeps its storage, its text is
// incomplete) or RE_INTERNAL; the result is also stored in the record.
int substitute_into(re_compiled *record, const char *replacement, const char *subject, size_t length,
                    re_output &out, int *count);
