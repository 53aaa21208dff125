// Buffered input streams and the three record readers (line, single
// character, paragraph), selected by the first character of RS.
#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"
#include "tewl/interp/interp.h"

namespace {

constexpr std::size_t INPUT_BUFFER_SIZE = 1 << 16;

in_stream *new_stream() {
    in_stream *stream = new in_stream;
    stream->buffer = static_cast<char *>(std::malloc(INPUT_BUFFER_SIZE));
    if (!stream->buffer)
        report_error("insufficient memory for string storage");
    return stream;
}

// Refills an empty buffer; false at the end of input (or on an error).
bool fill(in_stream *in) {
    if (in->at_end)
        return false;
    long count = rt::read(in->handle, in->buffer, INPUT_BUFFER_SIZE);
    if (count <= 0) {
        in->at_end = true;
        in->error = count < 0 ? rt::error_number : 0;
        return false;
    }
    in->position = 0;
    in->end = static_cast<std::size_t>(count);
    return true;
}

bool available(in_stream *in) { return in->position < in->end || fill(in); }

// Reads up to and including `separator`, storing at most size - 1
// characters; the separator is consumed and not stored.  False only when
// nothing at all was read.
bool read_until(in_stream *in, char separator, char *dest, std::size_t size, uint32_t *length) {
    std::size_t stored = 0, limit = size - 1;
    bool any = false;
    while (stored < limit && available(in)) {
        any = true;
        const char *start = in->buffer + in->position;
        std::size_t count = in->end - in->position;
        if (count > limit - stored)
            count = limit - stored;
        const char *found = static_cast<const char *>(std::memchr(start, separator, count));
        if (found) {
            std::size_t taken = static_cast<std::size_t>(found - start);
            std::memcpy(dest + stored, start, taken);
            stored += taken;
            in->position += taken + 1;
            break;
        }
        std::memcpy(dest + stored, start, count);
        stored += count;
        in->position += count;
    }
    if (!any)
        return false;   // the buffer (perhaps the record) is left as it was
    dest[stored] = '\0';
    *length = static_cast<uint32_t>(stored);
    return true;
}

// read_until for the usual case, a record that lies whole in the buffer
// (and fits): one search and one copy, without the loop.
inline bool read_record(in_stream *in, char separator, char *dest, std::size_t size, uint32_t *length) {
    const char *start = in->buffer + in->position;
    std::size_t count = in->end - in->position;
    if (count > size - 1)
        count = size - 1;
    const char *found = count ? static_cast<const char *>(std::memchr(start, separator, count)) : nullptr;
    if (!found)
        return read_until(in, separator, dest, size, length);
    std::size_t taken = static_cast<std::size_t>(found - start);
    std::memcpy(dest, start, taken);
    dest[taken] = '\0';
    in->position += taken + 1;
    *length = static_cast<uint32_t>(taken);
    return true;
}

bool line_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    return read_record(in, '\n', dest, size, length);
}

char record_separator = '\n';

bool character_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    return read_record(in, record_separator, dest, size, length);
}

bool paragraph_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    while (available(in) && in->buffer[in->position] == '\n')
        ++in->position;
    std::size_t stored = 0, limit = size - 1;
    while (stored < limit && available(in)) {
        char c = in->buffer[in->position++];
        if (c == '\n' && stored > 0 && dest[stored - 1] == '\n')
            break;
        dest[stored++] = c;
    }
    if (stored == 0)
        return false;   // the buffer (perhaps the record) is left as it was
    if (dest[stored - 1] == '\n')
        --stored;
    dest[stored] = '\0';
    *length = static_cast<uint32_t>(stored);
    return true;
}

} // namespace

record_reader current_reader = line_reader;

void select_record_reader(const char *text, uint32_t length) {
    if (length == 0) {
        current_reader = paragraph_reader;
    } else if (text[0] == '\n') {
        current_reader = line_reader;
    } else {
        record_separator = text[0];
        current_reader = character_reader;
    }
}

in_stream *open_input_handle(int handle) {
    in_stream *stream = new_stream();
    stream->handle = handle;
    return stream;
}

// Read through its handle, so that a command's lines are taken as they come.
in_stream *open_input_file(std::FILE *file) {
    in_stream *stream = open_input_handle(rt::fileno(file));
    stream->file = file;
    return stream;
}

void close_input(in_stream *stream) {
    if (!stream || stream == standard_input())
        return;
    std::free(stream->buffer);
    delete stream;
}

in_stream *standard_input() {
    static in_stream *stream = open_input_handle(0);
    return stream;
}
