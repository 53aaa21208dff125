// substitute_into: matches found one after the other from the left, the
// text between them copied, each chosen match replaced by the template.
#include "regex/substitute_into.h"

#include <cstdlib>
#include <cstring>

#include "regex/engines.h"

namespace {

// What the template needs, read once per call: its length, whether it is
// plain text (no '&', no backslash: every replacement is the same bytes),
// and how many position entries its group references need.
struct template_shape {
    size_t length = 0;
    bool plain = true;
    int entries = 1;
};

template_shape shape_of(const char *text) {
    template_shape shape;
    const char *t = text;
    for (; *t; ++t) {
        if (*t == '&') shape.plain = false;
        if (*t != '\\') continue;
        shape.plain = false;
        if (t[1] >= '0' && t[1] <= '9' && t[1] - '0' + 1 > shape.entries) shape.entries = t[1] - '0' + 1;
        if (t[1]) ++t;
    }
    shape.length = static_cast<size_t>(t - text);
    return shape;
}

// Appends to the output, keeping two bytes spare; when bytes do not fit the
// buffer grows to twice its size plus their number.  After a failed growth
// nothing more is added.
class appender {
public:
    explicit appender(re_output &out) : out_(out) {}
    bool failed() const { return failed_; }

    void add(const char *text, size_t count) {
        if (out_.used + count + 2 > out_.size && !grow(count)) return;
        if (count) memcpy(out_.data + out_.used, text, count);
        out_.used += count;
    }

    void add_span(const char *start, const char *stop) {
        if (start && stop) add(start, static_cast<size_t>(stop - start));
    }

    void terminate() {
        add(nullptr, 0);
        if (!failed_) out_.data[out_.used] = '\0';
    }

private:
    bool grow(size_t count) {
        if (failed_) return false;
        size_t bigger = 2 * out_.size + count + 2;
        char *grown = static_cast<char *>(realloc(out_.data, bigger));
        if (!grown) {
            failed_ = true;
            return false;
        }
        out_.data = grown;
        out_.size = bigger;
        return true;
    }

    re_output &out_;
    bool failed_ = false;
};

// The template with '&' as the match, "\d" as group d (nothing when it
// took no part), "\c" as c and a backslash at the very end as itself.
void expand(appender &out, const char *text, const re_position *groups) {
    for (const char *t = text; *t; ++t) {
        if (*t == '&') {
            out.add_span(groups[0].start, groups[0].end);
            continue;
        }
        if (*t == '\\' && t[1]) {
            ++t;
            if (*t >= '0' && *t <= '9')
                out.add_span(groups[*t - '0'].start, groups[*t - '0'].end);
            else
                out.add(t, 1);
            continue;
        }
        const char *run = t;
        while (t[1] && t[1] != '&' && t[1] != '\\') ++t;
        out.add(run, static_cast<size_t>(t + 1 - run));
    }
}

// The next occurrence of a plain text in [from, end), or null: what
// re_search finds for a plain-text pattern, without its dispatch.
inline const char *next_occurrence(const char *text, size_t length, const char *from, const char *end) {
    size_t left = static_cast<size_t>(end - from);
    if (length == 1) return static_cast<const char *>(memchr(from, text[0], left));
    return static_cast<const char *>(memmem(from, left, text, length));
}

// A plain-text pattern replaced by plain text of its own length: the
// subject goes in at once and each chosen occurrence is overwritten where
// it landed.  Gives the number of replacements.
int overwrite_occurrences(re_compiled *record, size_t length, const char *replacement, const char *subject,
                          const char *end, appender &add, re_output &out, int wanted) {
    const size_t base = out.used;
    add.add_span(subject, end);
    if (add.failed()) return 0;
    int seen = 0, replaced = 0;
    const char *text = re_literal_text(record);
    for (const char *found = subject; (found = next_occurrence(text, length, found, end)); found += length) {
        if (wanted != 0 && ++seen != wanted) continue;
        char *place = out.data + base + static_cast<size_t>(found - subject);
        if (length == 1)
            *place = *replacement;   // one byte: no call
        else
            memcpy(place, replacement, length);
        ++replaced;
        if (wanted != 0) break;
    }
    return replaced;
}

// Every other case: the text before each match copied, the chosen matches
// replaced by the expanded template, the others copied as they are.  Gives
// the number of replacements.
int replace_matches(re_compiled *record, const char *replacement, const template_shape &shape,
                    const char *subject, const char *end, appender &add, int wanted) {
    re_position groups[10] = {};
    re_subject rest{subject, end, 0};
    int seen = 0, replaced = 0;
    // Any result but a match ends the search (a search that gave up counts
    // as no further match).
    while (re_search(record, rest, shape.entries, groups) == RE_OK) {
        const re_position match = groups[0];
        add.add_span(rest.begin, match.start);
        const bool chosen = wanted == 0 || ++seen == wanted;
        if (!chosen)
            add.add_span(match.start, match.end);
        else if (shape.plain)
            add.add(replacement, shape.length);
        else
            expand(add, replacement, groups);
        replaced += chosen;
        rest.begin = match.end;
        if (rest.begin == end || (wanted != 0 && chosen)) break;
        // After an empty match the next search starts one byte further on.
        if (match.start == match.end) add.add(rest.begin++, 1);
        rest.options = RE_NOTBOL;
    }
    add.add_span(rest.begin, end);
    return replaced;
}

int stored(re_compiled *record, int result) {
    record->error = static_cast<int16_t>(result);
    return result;
}

}  // namespace

int substitute_into(re_compiled *record, const char *replacement, const char *subject, size_t length,
                    re_output &out, int *count) {
    if (!record) return RE_INTERNAL;
    if (!replacement || !subject || !count || !record->program) return stored(record, RE_INTERNAL);
    const template_shape shape = shape_of(replacement);
    const size_t literal = re_literal_length(record);
    appender add(out);
    const char *const end = subject + length;
    int replaced = literal && shape.plain && shape.length == literal
                       ? overwrite_occurrences(record, literal, replacement, subject, end, add, out, *count)
                       : replace_matches(record, replacement, shape, subject, end, add, *count);
    add.terminate();
    if (add.failed()) return stored(record, RE_ESPACE);
    *count = replaced;
    return stored(record, replaced > 0 ? RE_OK : RE_NOMATCH);
}
