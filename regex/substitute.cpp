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
        // One character (a short replacement, often) needs no call.
        if (length == 1)
            data[used] = *text;
        else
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

// What the template asks of each match: the position entries it needs
// (the groups it names), and its length when it is plain text (no '&',
// no backslash), which then goes in as it stands.
struct template_use {
    int entries = 1;
    bool plain = true;
    size_t length = 0;
};

template_use examine(const char *template_text) {
    template_use use;
    const char *t = template_text;
    for (; *t; ++t) {
        if (*t == '&') use.plain = false;
        if (*t != '\\') continue;
        use.plain = false;
        if (!t[1]) continue;
        ++t;
        if (*t >= '0' && *t <= '9' && *t - '0' + 1 > use.entries) use.entries = *t - '0' + 1;
    }
    use.length = static_cast<size_t>(t - template_text);
    return use;
}

int store(re_compiled *record, int result) {
    record->error = static_cast<int16_t>(result);
    return result;
}

}  // namespace

int substitute(re_compiled *record, const char *replacement, const char *subject, char **result,
               size_t initial_size, int16_t *count) {
    if (!record) return RE_INTERNAL;
    if (!replacement || !subject || !result || !count || !record->program) return store(record, RE_INTERNAL);
    output_buffer out;
    if (!out.start(initial_size)) return store(record, RE_ESPACE);
    const int wanted = *count;
    int seen = 0;
    int replaced = 0;
    re_subject rest{subject, subject + strlen(subject), 0};
    re_position groups[match_positions];
    const template_use use = examine(replacement);
    // Any result but a match ends the search (a search that gave up
    // counts as no further match, as everywhere in tewl).
    while (re_search(record, rest, use.entries, groups) == RE_OK) {
        out.add(rest.begin, static_cast<size_t>(groups[0].start - rest.begin));
        bool chosen = wanted == 0 || ++seen == wanted;
        if (chosen) {
            if (use.plain)
                out.add(replacement, use.length);
            else
                expand(out, replacement, groups);
            ++replaced;
        } else {
            out.add_group(groups[0]);
        }
        rest.begin = groups[0].end;
        if (rest.begin == rest.end || (wanted != 0 && chosen)) break;
        if (groups[0].start == groups[0].end) out.add(rest.begin++, 1);
        rest.options = RE_NOTBOL;
    }
    out.add(rest.begin, static_cast<size_t>(rest.end - rest.begin));
    char *text = out.finish();
    if (!text) return store(record, RE_ESPACE);
    *result = text;
    *count = static_cast<int16_t>(replaced);
    return store(record, replaced > 0 ? RE_OK : RE_NOMATCH);
}
