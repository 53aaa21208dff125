// substitute: the subject with its matches (all, or only the k-th) replaced
// by an expanded template, built in one growing buffer.
#include "regex/engines.h"
#include "regex/regex.h"

#include <cstdlib>
#include <cstring>

namespace {

enum { match_positions = 10 };

// The output text; `failed` once memory ran out (the buffer is then freed).
struct output_buffer {
    char *data = nullptr;
    size_t size = 0;
    size_t used = 0;
    bool failed = false;

    bool start(size_t initial_size) {
        size = initial_size < 16 ? 16 : initial_size;
        data = static_cast<char *>(malloc(size));
        failed = !data;
        return !failed;
    }

    // Adds `length` bytes, growing to twice the size plus the length when
    // they do not fit with two bytes to spare.
    void add(const char *text, size_t length) {
        if (failed) return;
        if (used + length + 2 > size) {
            size_t bigger = 2 * size + length;
            char *grown = static_cast<char *>(realloc(data, bigger));
            if (!grown) {
                free(data);
                data = nullptr;
                failed = true;
                return;
            }
            data = grown;
            size = bigger;
        }
        memcpy(data + used, text, length);
        used += length;
    }

    void add_group(const re_position &group) {
        if (group.start && group.end) add(group.start, static_cast<size_t>(group.end - group.start));
    }

    // Ends the text with NUL and gives the buffer its final size (when
    // that gives back enough for the allocator to use elsewhere).
    char *finish() {
        if (failed) return nullptr;
        data[used] = '\0';
        if (size - (used + 1) < 32) return data;
        char *smaller = static_cast<char *>(realloc(data, used + 1));
        return smaller ? smaller : data;
    }
};

// '&' is the match, "\d" group d, "\c" the character c, a backslash at the
// very end a backslash; every other character is itself.
void expand(output_buffer &out, const char *template_text, const re_position *groups) {
    for (const char *t = template_text; *t; ++t) {
        if (*t == '&') {
            out.add_group(groups[0]);
        } else if (*t == '\\' && t[1] >= '0' && t[1] <= '9') {
            out.add_group(groups[*++t - '0']);
        } else if (*t == '\\' && t[1]) {
            out.add(++t, 1);
        } else {
            // A run of ordinary characters goes in at once.
            const char *run = t;
            while (t[1] && t[1] != '&' && t[1] != '\\') ++t;
            out.add(run, static_cast<size_t>(t - run + 1));
        }
    }
}

// How many position entries the matches need: the groups the template names.
int entries_needed(const char *template_text) {
    int needed = 1;
    for (const char *t = template_text; *t; ++t) {
        if (*t != '\\' || !t[1]) continue;
        ++t;
        if (*t >= '0' && *t <= '9' && *t - '0' + 1 > needed) needed = *t - '0' + 1;
    }
    return needed;
}

int store(re_compiled *record, int result) {
    record->error = static_cast<int16_t>(result);
    return result;
}

}  // namespace

int substitute(re_compiled *record, const char *replacement, const char *subject, char **result,
               size_t initial_size, int16_t *count) {
    if (!record) return RE_INTERNAL;
    if (!replacement || !subject || !result || !count) return store(record, RE_INTERNAL);
    output_buffer out;
    if (!out.start(initial_size)) return store(record, RE_ESPACE);
    const int wanted = *count;
    int seen = 0;
    int replaced = 0;
    const char *position = subject;
    const char *const end = subject + strlen(subject);
    unsigned options = 0;
    re_position groups[match_positions] = {};
    const int entries = entries_needed(replacement);
    const size_t literal_length = re_literal_length(record);
    auto next_match = [&] {
        if (literal_length == 0)
            return re_execute_n(record, position, static_cast<size_t>(end - position), entries, groups, options) == RE_OK;
        // Plain text: its next occurrence is the next match (no groups to fill).
        const char *found = re_find_literal(record, position, end);
        if (!found) return false;
        groups[0] = {found, found + literal_length};
        return true;
    };
    while (next_match()) {
        out.add(position, static_cast<size_t>(groups[0].start - position));
        bool chosen = wanted == 0 || ++seen == wanted;
        if (chosen) {
            expand(out, replacement, groups);
            ++replaced;
        } else {
            out.add_group(groups[0]);
        }
        position = groups[0].end;
        if (position == end || (wanted != 0 && chosen)) break;
        if (groups[0].start == groups[0].end) out.add(position++, 1);
        options = RE_NOTBOL;
    }
    out.add(position, static_cast<size_t>(end - position));
    char *text = out.finish();
    if (!text) return store(record, RE_ESPACE);
    *result = text;
    *count = static_cast<int16_t>(replaced);
    return store(record, replaced > 0 ? RE_OK : RE_NOMATCH);
}
