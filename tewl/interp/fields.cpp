// Fields: the three splitters (blanks, one character, regular expression),
// lazy splitting of the record, field references and field assignment with
// the rebuild of $0.
#include <cstdlib>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "tewl/interp/interp.h"

splitter field_splitter;

namespace {

// Copies of the fields, NUL-terminated, and where each one starts.  Room
// for a full record plus a terminator per field, so even empty fields made
// by an expression that matches nothing fit.
constexpr std::size_t FIELD_BUFFER_SIZE = RECORD_SIZE + FIELD_LIMIT + 1;
char *field_buffer;
char *field_start[FIELD_LIMIT + 1];
uint32_t field_length[FIELD_LIMIT + 1];
unsigned field_count;
re_compiled *fs_regex;   // the compiled FS when it is two or more characters
bool fs_matches_empty;   // it can match the empty text (FS = "x*")

const char none_text[1] = "";

// Character classes of the blank splitter's fast loop: 1 blank, 2 NUL
// (the record's terminator, or a NUL inside it), 0 anything else.
struct blank_classes {
    uint8_t of[256] = {};
    blank_classes() {
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = 1;
        of[static_cast<unsigned char>('\n')] = 1;
        of[0] = 2;
    }
};
const blank_classes blank_class;

[[noreturn]] void too_many_fields() { report_error("Too many fields (LIMIT: %d)", FIELD_LIMIT); }
[[noreturn]] void record_too_long() {
    report_error("Record too long (LIMIT: %d bytes)", static_cast<int>(RECORD_SIZE));
}

// A field buffer is never changed while a value still uses its text: it is
// replaced instead, and the old one kept as it is until no value uses it.
// Then it becomes the spare that the next replacement takes.  Beyond a few
// kept buffers (deep recursion inside one expression) the values take
// copies of their texts instead.  The list is never destroyed: buffers
// still retired at the exit stay reachable.
constexpr std::size_t RETIRED_BUFFER_LIMIT = 4;
std::vector<char *> &retired_buffers = *new std::vector<char *>;
char *spare_buffer;

bool buffer_in_use(const char *buffer) {
    return borrowers.count && texts_borrowed_from(buffer, buffer + FIELD_BUFFER_SIZE);
}

void keep_or_free(char *buffer) {
    if (spare_buffer)
        std::free(buffer);
    else
        spare_buffer = buffer;
}

void retire_field_buffer(char *buffer) {
    if (buffer_in_use(buffer)) {
        if (retired_buffers.size() < RETIRED_BUFFER_LIMIT) {
            retired_buffers.push_back(buffer);
            return;
        }
        copy_borrowed_texts(buffer, buffer + FIELD_BUFFER_SIZE);
    }
    keep_or_free(buffer);
}

char *new_field_buffer() {
    std::erase_if(retired_buffers, [](char *buffer) {
        if (buffer_in_use(buffer))
            return false;
        keep_or_free(buffer);
        return true;
    });
    char *buffer = spare_buffer;
    spare_buffer = nullptr;
    if (!buffer)
        buffer = static_cast<char *>(std::malloc(FIELD_BUFFER_SIZE));
    if (!buffer)
        report_error("insufficient memory for string storage");
    return buffer;
}

void set_nf(unsigned count) {
    if (var_NF->flags & V_INT) {
        var_NF->value.ival = static_cast<int32_t>(count);
        return;
    }
    scratch_int->value.ival = static_cast<int32_t>(count);
    assigncell(var_NF, scratch_int);
}

// Over a text with a NUL at its end: the first character at or after p
// that is not a blank.
const unsigned char *skip_blanks(const unsigned char *p) {
    while (blank_class.of[*p] == 1)
        ++p;
    return p;
}

// The first byte below '!' among the eight at p (each blank, NUL and
// control character is), as its offset, or 8: the lowest byte flagged by
// the borrow test is exact.
inline unsigned first_low_byte(const unsigned char *p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    uint64_t low = (word - 0x2121212121212121ull) & ~word & 0x8080808080808080ull;
    return low ? static_cast<unsigned>(__builtin_ctzll(low)) >> 3 : 8;
}

// The end of the field that starts at p: the next blank or `end` (a NUL
// inside the text is an ordinary character).  Eight bytes at a time while
// they lie before the end.
[[gnu::always_inline]] inline const unsigned char *field_end(const unsigned char *p, const unsigned char *end) {
    const uint8_t *of = blank_class.of;
    for (;;) {
        while (end - p >= 8) {
            unsigned offset = first_low_byte(p);
            p += offset;
            if (offset < 8)
                break;
        }
        while (of[*p] == 0)
            ++p;
        if (of[*p] == 1 || p >= end)
            return p;
        ++p;
    }
}

[[gnu::always_inline]] inline bool blank_field(split_cursor &cursor, const char **start, const char **stop) {
    const unsigned char *p = skip_blanks(reinterpret_cast<const unsigned char *>(cursor.position));
    const unsigned char *end = reinterpret_cast<const unsigned char *>(cursor.end);
    if (p >= end) {
        cursor.position = cursor.end;
        return false;
    }
    *start = reinterpret_cast<const char *>(p);
    *stop = cursor.position = reinterpret_cast<const char *>(field_end(p, end));
    return true;
}

bool character_field(char separator, split_cursor &cursor, unsigned found, const char **start,
                     const char **stop) {
    const char *p = cursor.position, *end = cursor.end;
    if (p == end)
        return false;
    if (*p == separator && found > 0)
        ++p;
    *start = p;
    const char *next = static_cast<const char *>(std::memchr(p, separator, end - p));
    *stop = cursor.position = next ? next : end;
    return true;
}

bool regex_field(re_compiled *regex, split_cursor &cursor, const char **start, const char **stop) {
    if (cursor.position == cursor.end)
        return false;
    const char *from = cursor.pending ? cursor.pending : cursor.position;
    unsigned options = cursor.pending ? RE_NOTBOL : 0;
    re_position match[1];
    *start = from;
    if (re_execute_n(regex, from, cursor.end - from, 1, match, options) == RE_OK) {
        *stop = cursor.position = match[0].start;
        cursor.pending = match[0].end;
    } else {
        *stop = cursor.position = cursor.end;
        cursor.pending = nullptr;
    }
    return true;
}

void add_field(char *&out, const char *start, const char *stop) {
    if (field_count >= FIELD_LIMIT)
        too_many_fields();
    std::size_t length = static_cast<std::size_t>(stop - start);
    std::memcpy(out, start, length);
    field_start[field_count] = out;
    field_length[field_count++] = static_cast<uint32_t>(length);
    out += length;
    *out++ = '\0';
}

// Joins the fields with OFS into the record buffer.
void rebuild_record(const char *separator, uint32_t separator_length) {
    std::size_t total = 0;
    for (unsigned i = 0; i < field_count; ++i)
        total += field_length[i] + (i ? separator_length : 0);
    if (total >= RECORD_SIZE)
        record_too_long();
    protect_record_values();
    use_record_buffer();
    char *out = literal_buffer;
    for (unsigned i = 0; i < field_count; ++i) {
        if (i) {
            std::memcpy(out, separator, separator_length);
            out += separator_length;
        }
        std::memcpy(out, field_start[i], field_length[i]);
        out += field_length[i];
    }
    *out = '\0';
    record_length = static_cast<uint32_t>(total);
}

// Stores `text` as field i in a new field buffer (the field table grows to
// i + 1 entries when needed).
void replace_field(unsigned i, const char *text, uint32_t length) {
    if (i >= field_count && i >= FIELD_LIMIT)
        too_many_fields();
    std::size_t total = 0;
    unsigned count = i >= field_count ? i + 1 : field_count;
    for (unsigned k = 0; k < count; ++k)
        total += (k == i ? length : k < field_count ? field_length[k] : 0) + 1;
    if (total >= RECORD_SIZE)
        record_too_long();
    char *buffer = new_field_buffer(), *out = buffer;
    for (unsigned k = 0; k < count; ++k) {
        const char *from = k == i ? text : k < field_count ? field_start[k] : none_text;
        uint32_t size = k == i ? length : k < field_count ? field_length[k] : 0;
        std::memcpy(out, from, size);
        field_start[k] = out;
        field_length[k] = size;
        out += size;
        *out++ = '\0';
    }
    retire_field_buffer(field_buffer);
    field_buffer = buffer;
    field_count = count;
}

} // namespace

bool next_field(const splitter &how, split_cursor &cursor, unsigned found, const char **start,
                const char **stop) {
    switch (how.kind) {
    case SPLIT_BLANKS:
        return blank_field(cursor, start, stop);
    case SPLIT_CHARACTER:
        return character_field(how.separator, cursor, found, start, stop);
    default:
        return regex_field(how.regex, cursor, start, stop);
    }
}

unsigned split_text(const splitter &how, const char *text, uint32_t length, element_refill &elements) {
    unsigned count = 0;
    const char *start, *stop;
    if (how.kind == SPLIT_BLANKS) {   // the usual case, without a call per field
        // A cursor of its own, which no call sees: it stays in registers.
        split_cursor blanks{text, text + length};
        while (blank_field(blanks, &start, &stop))
            store_plain_text(elements.element(++count), start, static_cast<uint32_t>(stop - start));
        return count;
    }
    split_cursor cursor{text, text + length};
    unsigned empty_run = 0;
    while (next_field(how, cursor, count, &start, &stop)) {
        empty_run = start == stop && how.kind == SPLIT_REGEX ? empty_run + 1 : 0;
        if (empty_run > FIELD_LIMIT)
            too_many_fields();
        store_plain_text(elements.element(++count), start, static_cast<uint32_t>(stop - start));
    }
    return count;
}

splitter splitter_for(const char *text, uint32_t length) {
    splitter how;
    if (length > 1) {
        how.kind = SPLIT_REGEX;
        how.regex = cached_regex(text, length, FS_REGEX_OPTIONS);
    } else if (length == 1 && text[0] == ' ') {
        how.kind = SPLIT_BLANKS;
    } else {
        how.kind = SPLIT_CHARACTER;
        how.separator = length ? text[0] : '\0';
    }
    return how;
}

bool assigned_record_unsplit;

namespace {

// Splitting goes only as far as the fields referenced so far: `progress`
// is where it stopped, `split_complete` says the whole record is split
// (and NF set).  A program that names NF splits every record completely
// when it is read, so NF is always current.
split_cursor progress{nullptr, nullptr};
char *split_out;
bool split_complete;

void begin_split() {
    if (!field_buffer)
        field_buffer = new_field_buffer();
    else if (buffer_in_use(field_buffer)) {
        retire_field_buffer(field_buffer);
        field_buffer = new_field_buffer();
    }
    field_count = 0;
    split_out = field_buffer;
    record_text[record_length] = '\0';
    progress = {record_text, record_text + record_length};
    fields_split = true;
    split_complete = false;
    assigned_record_unsplit = false;
}

// Copies the run of ordinary characters (neither blank nor NUL) at p to
// out, advancing both past it.  16 bytes at a time while both buffers have
// 16 bytes left, that is while p is at most `read_limit` and out at most
// `write_limit` (what is copied past the run is overwritten or unused).
inline void copy_ordinary_run(const unsigned char *&p, char *&out, const unsigned char *read_limit,
                              const char *write_limit) {
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), newline = _mm_set1_epi8('\n');
    while (p <= read_limit && out <= write_limit) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)),
                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, newline),
                                                  _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        unsigned run = mask ? static_cast<unsigned>(__builtin_ctz(mask)) : 16;
        p += run;
        out += run;
        if (run < 16)
            return;
    }
#else
    (void)read_limit;
    (void)write_limit;
#endif
    const uint8_t *of = blank_class.of;
    while (of[*p] == 0)
        *out++ = static_cast<char>(*p++);
}

// The blank splitter over the NUL-terminated record, without a call per
// field: the hottest loop of most programs.  Each field is copied into the
// field buffer as it is scanned.  False at the end of the record.  The
// count and the output position are kept in locals while it runs: the
// byte stores could otherwise change them, as far as the compiler knows,
// and it would read them again after every one.
bool blank_fields_until(unsigned wanted) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(progress.position);
    const unsigned char *end = reinterpret_cast<const unsigned char *>(progress.end);
    const uint8_t *of = blank_class.of;
    const unsigned char *read_limit = reinterpret_cast<const unsigned char *>(record_read_limit());
    const char *write_limit = field_buffer + FIELD_BUFFER_SIZE - 16;
    unsigned count = field_count;
    char *out = split_out;
    bool more = true;
    while (count < wanted) {
        p = skip_blanks(p);
        if (p >= end) {
            more = false;
            break;
        }
        if (count >= FIELD_LIMIT)
            too_many_fields();
        char *start = out;
        for (;;) {
            copy_ordinary_run(p, out, read_limit, write_limit);
            if (of[*p] == 1 || p >= end)
                break;
            *out++ = static_cast<char>(*p++);   // a NUL inside the record is an ordinary character
        }
        field_start[count] = start;
        field_length[count++] = static_cast<uint32_t>(out - start);
        *out++ = '\0';
    }
    field_count = count;
    split_out = out;
    progress.position = reinterpret_cast<const char *>(p);
    return more;
}

// Splits on until `wanted` fields are known or the record is used up.
void split_until(unsigned wanted) {
    if (!fields_split)
        begin_split();
    // An expression that can match the empty text may yield empty fields
    // up to the limit: such a record is split whole at once, so that the
    // limit is reported on the first split, as the full split reports it.
    if (fs_matches_empty)
        wanted = ~0u;
    if (split_complete || field_count >= wanted)
        return;
    bool more = true;
    if (field_splitter.kind == SPLIT_BLANKS) {
        more = blank_fields_until(wanted);
    } else {
        const char *start, *stop;
        while (field_count < wanted &&
               (more = next_field(field_splitter, progress, field_count, &start, &stop)))
            add_field(split_out, start, stop);
    }
    if (!more) {
        split_complete = true;
        set_nf(field_count);
    }
}

} // namespace

void select_field_splitter(const char *text, uint32_t length) {
    // A record assigned to $0, or one whose splitting has begun, is split
    // with the separator of that moment, so finish it before FS changes.
    if (assigned_record_unsplit || (fields_split && !split_complete))
        split_until(~0u);
    free_regex(fs_regex);
    fs_regex = nullptr;
    fs_matches_empty = false;
    if (length > 1) {
        fs_regex = compile_regex(text, length, FS_REGEX_OPTIONS);
        field_splitter.kind = SPLIT_REGEX;
        field_splitter.regex = fs_regex;
        re_position match[1];
        fs_matches_empty = re_execute_n(fs_regex, "", 0, 1, match, RE_NOTBOL) == RE_OK;
    } else {
        field_splitter = splitter_for(text, length);
    }
}

void move_record_split(const char *from, const char *to) {
    auto moved = [from, to](const char *&place) {
        if (place)
            place = to + (place - from);
    };
    if (fields_split && !split_complete) {
        moved(progress.position);
        moved(progress.end);
        moved(progress.pending);
    }
}

void splitrecord() {
    fields_split = false;
    split_until(~0u);
}

namespace {

// Splits the record as far as field n (n > 0); a field already split is
// read without a call.
inline void split_as_far_as(int32_t n) {
    if (n > 0 && !(fields_split && static_cast<uint32_t>(n) <= field_count))
        split_until(static_cast<unsigned>(n));
}

} // namespace

const char *numbered_field_text(int32_t n, uint32_t *length) {
    split_as_far_as(n);
    if (n < 0 || static_cast<uint32_t>(n) > field_count) {
        *length = 0;
        return none_text;
    }
    *length = field_length[n - 1];
    return field_start[n - 1];
}

// A field's value points into the record or the field buffer, without a
// copy; it is noted as a borrower, so that it keeps its text when a later
// step changes the buffer.
cell *fieldref(int32_t n) {
    cell *value;
    if (n == 0) {
        value = make_string(record_text, record_length, S_CLASSIFY);
    } else {
        split_as_far_as(n);
        if (n < 0 || static_cast<uint32_t>(n) > field_count)
            return make_string(const_cast<char *>(none_text), 0, 0);
        value = make_string(field_start[n - 1], field_length[n - 1], S_CLASSIFY);
    }
    note_borrowed_text(value);
    return value;
}

void set_record_text(const char *text, uint32_t length) {
    if (length >= RECORD_SIZE)
        record_too_long();
    protect_record_values();
    std::memmove(literal_buffer, text, length);
    use_record_buffer();
    literal_buffer[length] = '\0';
    record_length = length;
    fields_split = false;
    // Fields are split when first referenced (or when FS changes first);
    // NF, when the program names it, must be current at once.
    assigned_record_unsplit = true;
    if (nf_referenced)
        splitrecord();
}

cell *fieldassign(int32_t n, cell *value) {
    uint32_t length;
    const char *text = value_string(value, &length);
    if (n == 0) {
        set_record_text(text, length);
        return value;
    }
    if (n < 0)
        report_error("trying to assign to field $%d", n);
    // The new text may be a converted number: take OFS's text only after
    // the new text is stored.
    if (!fields_split || !split_complete) {
        // Splitting writes the field buffer, where the new text may live.
        text_buffer copy;
        copy.append(text, length);
        split_until(~0u);
        replace_field(static_cast<unsigned>(n - 1), copy.data, length);
    } else {
        unsigned i = static_cast<unsigned>(n - 1);
        // In place when the text fits and no value uses the old one (the
        // value may be that very field: $i = $i).
        if (i < field_count && field_length[i] >= length &&
            (text == field_start[i] || !borrowers.count ||
             !texts_borrowed_from(field_start[i], field_start[i] + field_length[i] + 1))) {
            std::memmove(field_start[i], text, length);
            field_start[i][length] = '\0';
            field_length[i] = length;
        } else {
            replace_field(i, text, length);
        }
    }
    uint32_t separator_length;
    const char *separator = value_string(var_OFS, &separator_length);
    rebuild_record(separator, separator_length);
    set_nf(field_count);
    return value;
}
