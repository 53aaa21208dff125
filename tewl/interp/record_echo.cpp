// The record pass of a program whose only work for a record is to print it
// unchanged ({ print }), when ORS is the byte that ends a record: the
// output is then the input itself.  Whole records go from the main input's
// buffer to standard output in one write, and are counted but not read one
// by one.
#include <cstring>
#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "runtime/runtime.h"
#include "tewl/interp/interp.h"

namespace {

// How often `byte` occurs in the text.  Each byte lane of a vector counts
// matches, up to 255 rounds, and then the lanes are summed.
#ifdef __x86_64__
[[gnu::target("avx2")]] std::size_t count_byte_avx2(const char *&text, std::size_t &length, char byte) {
    std::size_t count = 0;
    const __m256i wanted = _mm256_set1_epi8(byte);
    while (length >= 64) {
        std::size_t rounds = length / 64 < 255 ? length / 64 : 255;
        __m256i first = _mm256_setzero_si256(), second = _mm256_setzero_si256();
        for (std::size_t i = 0; i < rounds; ++i, text += 64) {
            __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
            __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + 32));
            first = _mm256_sub_epi8(first, _mm256_cmpeq_epi8(low, wanted));
            second = _mm256_sub_epi8(second, _mm256_cmpeq_epi8(high, wanted));
        }
        __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(first, _mm256_setzero_si256()),
                                        _mm256_sad_epu8(second, _mm256_setzero_si256()));
        alignas(32) uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), sums);
        count += lanes[0] + lanes[1] + lanes[2] + lanes[3];
        length -= rounds * 64;
    }
    return count;
}

const bool use_avx2 = rt::has_avx2();
#endif

std::size_t count_byte(const char *text, std::size_t length, char byte) {
    std::size_t count = 0;
#ifdef __x86_64__
    if (use_avx2)
        count = count_byte_avx2(text, length, byte);
#endif
    for (std::size_t i = 0; i < length; ++i)
        count += text[i] == byte;
    return count;
}

#ifdef __SSE2__
// A bit for each of the 64 bytes at `text` that is `separator`, the first
// byte's lowest.
uint64_t separators_in_64(const char *text, char separator) {
    const __m128i wanted = _mm_set1_epi8(separator);
    uint64_t found = 0;
    for (int part = 0; part < 4; ++part) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16 * part));
        unsigned matches = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        found |= static_cast<uint64_t>(matches) << (16 * part);
    }
    return found;
}
#endif

// The last `separator` in the text, or null.  A window usually ends less
// than a record past a record's end: its last 64 bytes are looked at first,
// at once and without a call, which for short records seldom misses.
const char *last_of(const char *text, std::size_t length, char separator) {
#ifdef __SSE2__
    if (length >= 64) {
        const char *tail = text + length - 64;
        if (uint64_t found = separators_in_64(tail, separator))
            return tail + 63 - __builtin_clzll(found);
        length -= 64;
    }
#endif
    return static_cast<const char *>(memrchr(text, separator, length));
}

// Whether the text holds `separator`, its first 64 bytes looked at the
// same way.
bool holds(const char *text, std::size_t length, char separator) {
#ifdef __SSE2__
    if (length >= 64) {
        if (separators_in_64(text, separator))
            return true;
        text += 64;
        length -= 64;
    }
#endif
    return memchr(text, separator, length) != nullptr;
}

// Where the whole records from `start` end, as far on as every block of
// half a window holds a separator (`start` itself if the first does not).
// No record there is longer than two blocks less two bytes, so each can be
// read where it lies.  The blocks do not depend on each other and are
// looked at in parallel, where going window by window waits on each
// window's answer before the next.
const char *end_of_dense_records(const char *start, const char *end, char separator) {
    constexpr std::size_t block = (RECORD_LIMIT + 1) / 2;
    const char *at = start;
    while (static_cast<std::size_t>(end - at) >= block && holds(at, block, separator))
        at += block;
    const char *last = at == start ? nullptr : last_of(start, static_cast<std::size_t>(at - start), separator);
    return last ? last + 1 : start;
}

// Where the records that can be echoed now end, as an offset into the
// buffer: the whole records from the read position, each short enough to
// be read where it lies, all but the last.  The last is kept back for the
// record loop, which reads it if the input ends there, so that $0 is then
// the last record.  The read position itself when there are fewer than two.
// Records are found block by block first, then window by window from where
// a block holds none.
std::size_t end_of_echoed_records(const in_stream *in, char separator) {
    const std::size_t window = RECORD_LIMIT;   // holds the end of any record not cut
    const char *start = in->buffer + in->position, *end = in->buffer + in->end;
    const char *whole = end_of_dense_records(start, end, separator);
    while (end - whole > 0) {
        std::size_t count = static_cast<std::size_t>(end - whole) < window ? end - whole : window;
        const char *last = last_of(whole, count, separator);
        if (!last)
            break;   // a record longer than the window, or one not read whole yet
        whole = last + 1;
    }
    const void *before_last = whole - start < 2 ? nullptr
        : memrchr(start, separator, static_cast<std::size_t>(whole - 1 - start));
    return before_last ? static_cast<std::size_t>(static_cast<const char *>(before_last) + 1 - in->buffer)
                       : in->position;
}

// Whether a record printed now comes out as it was read: ORS a string of
// the one byte that ends records, and nothing that reading a record
// changes to keep up with: no fields split for NF, and NR and FNR integers
// (a real that grows by many records at once could round otherwise than
// one that grows by one at a time).
bool echo_is_exact() {
    if (record_end < 0 || nf_referenced || !(var_NR->flags & V_INT) || !(var_FNR->flags & V_INT))
        return false;
    const cell *ors = var_ORS;
    return (ors->flags & (V_STR | V_INT | V_REAL)) == V_STR && ors->length == 1 &&
           static_cast<unsigned char>(ors->value.sval[0]) == record_end;
}

// The main input's buffer while records are echoed.  Reads of 256 KB take
// fewer calls than the record loop's 64 KB, and what they read is still in
// the cache when it is counted.  For a file the buffer is 1 MB, filled a
// read at a time, since a write to a file costs much the same for 64 KB as
// for 1 MB; a device gains nothing from that, and loses from the cache.
constexpr std::size_t ECHO_READ_SIZE = 1 << 18;
constexpr std::size_t ECHO_FILE_BUFFER_SIZE = 1 << 20;

// Writes the records from the read position to `stop` and counts them;
// `pending` counts the separators not written yet.  Returns it less those
// written.
std::size_t write_records(in_stream *in, std::size_t stop, std::size_t pending, int handle) {
    const char *start = in->buffer + in->position, *written_end = in->buffer + stop;
    std::size_t count = pending - count_byte(written_end, in->end - stop, static_cast<char>(record_end));
    count_main_records(static_cast<uint32_t>(count));
    in->position = stop;
    if (!rt::write_all(handle, start, static_cast<std::size_t>(written_end - start)))
        report_syserror("error on print");
    return pending - count;
}

// Reads on into the buffer while reads come whole (a short one: the rest
// has not arrived yet) and there is room.  Returns the separators read.
std::size_t fill_buffer(in_stream *in) {
    std::size_t counted = 0;
    for (;;) {
        std::size_t room = in->size - in->end;
        std::size_t most = room < ECHO_READ_SIZE ? room : ECHO_READ_SIZE;
        std::size_t got = read_more(in, most);
        counted += count_byte(in->buffer + in->end - got, got, static_cast<char>(record_end));
        if (got < most || got == room)
            return counted;
    }
}

enum class output_kind : signed char { unknown, console, device, file };

// What standard output is, asked once: it does not change while records are read.
output_kind standard_output_kind() {
    static output_kind kind = output_kind::unknown;
    if (kind == output_kind::unknown) {
        int handle = rt::fileno(standard_output());
        kind = rt::isatty(handle)             ? output_kind::console
               : rt::is_device_handle(handle) ? output_kind::device
                                              : output_kind::file;
    }
    return kind;
}

// Whether reading on may wait for more to arrive: the input is a device
// (a console, a pipe), not a file.
bool input_may_wait(in_stream *in) {
    if (in->device < 0)
        in->device = static_cast<signed char>(rt::is_device_handle(in->handle));
    return in->device;
}

} // namespace

void echo_whole_records() {
    in_stream *in = main_input;
    if (!in || !echo_is_exact())
        return;
    // A console shows each record as it is printed: the last one, kept
    // back, must not wait there for the next to arrive from a device.
    output_kind kind = standard_output_kind();
    if (kind == output_kind::console && input_may_wait(in))
        return;
    char separator = static_cast<char>(record_end);
    std::size_t stop = end_of_echoed_records(in, separator);
    if (stop == in->position)
        return;   // a long record, or the input's last few: the record loop reads them
    std::FILE *out = standard_output();
    if (std::fflush(out) != 0)
        report_syserror("error on print");
    if (in->end == in->size)   // not for an input that one read held
        enlarge_buffer(in, kind == output_kind::file ? ECHO_FILE_BUFFER_SIZE : ECHO_READ_SIZE);
    std::size_t pending = count_byte(in->buffer + in->position, in->end - in->position, separator);
    int handle = rt::fileno(out);
    for (;;) {
        if (stop != in->position)
            pending = write_records(in, stop, pending, handle);
        if (in->at_end || in->end - in->position > in->size / 2)
            return;   // the record loop reads the rest
        move_rest_to_start(in);
        pending += fill_buffer(in);
        stop = end_of_echoed_records(in, separator);
    }
}
