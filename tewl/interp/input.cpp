// Buffered input streams and the three record readers (line, single
// character, paragraph), selected by the first character of RS.
#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"
#include "tewl/interp/interp.h"

namespace {

char *new_buffer(std::size_t size) {
    // Zeroed: a record near the end is read 16 bytes at a time, past the
    // bytes read so far.
    char *buffer = static_cast<char *>(std::calloc(size + INPUT_BUFFER_SLACK, 1));
    if (!buffer)
        report_error("insufficient memory for string storage");
    return buffer;
}

in_stream *new_stream() {
    in_stream *stream = new in_stream;
    stream->buffer = new_buffer(INPUT_BUFFER_SIZE);
    return stream;
}

// Refills an empty buffer; false at the end of input (or on an error).
bool refill_input(in_stream *in) {
    if (in->at_end)
        return false;
    keep_record_out_of(in);
    in->position = in->end = 0;
    return read_more(in, in->size) > 0;
}

} // namespace

std::size_t read_more(in_stream *in, std::size_t most) {
    long count = rt::read(in->handle, in->buffer + in->end, static_cast<unsigned>(most));
    if (count <= 0) {
        in->at_end = true;
        in->error = count < 0 ? rt::error_number : 0;
        return 0;
    }
    in->end += static_cast<std::size_t>(count);
    return static_cast<std::size_t>(count);
}

void move_rest_to_start(in_stream *in) {
    keep_record_out_of(in);   // $0 may lie in the bytes moved over
    std::size_t rest = in->end - in->position;
    std::memmove(in->buffer, in->buffer + in->position, rest);
    in->position = 0;
    in->end = rest;
}

void enlarge_buffer(in_stream *in, std::size_t size) {
    if (in->size >= size)
        return;
    keep_record_out_of(in);
    char *buffer = new_buffer(size);
    std::memcpy(buffer, in->buffer, in->end);
    std::free(in->buffer);
    in->buffer = buffer;
    in->size = size;
}

namespace {

inline bool input_available(in_stream *in) { return in->position < in->end || refill_input(in); }

// Copies from the buffer into dest, up to `separator` or `room`
// characters, whichever comes first: true when the separator was found
// (it is consumed and not stored).  *stored grows by the count copied.
inline bool take_until(in_stream *in, char separator, char *dest, std::size_t room,
                       std::size_t *stored) {
    const char *start = in->buffer + in->position;
    std::size_t count = in->end - in->position;
    if (count > room)
        count = room;
    const char *found = static_cast<const char *>(std::memchr(start, separator, count));
    std::size_t taken = found ? static_cast<std::size_t>(found - start) : count;
    std::memcpy(dest, start, taken);
    *stored += taken;
    if (!found) {
        in->position += taken;
        return false;
    }
    in->position += taken + 1;
    return true;
}

// Goes on with a record that take_until left unfinished at the end of the
// buffer, until the separator or `limit` characters in all.
// Returns the count stored in all.
std::size_t read_on(in_stream *in, char separator, char *dest, std::size_t limit, std::size_t stored) {
    while (stored < limit && input_available(in) &&
           !take_until(in, separator, dest + stored, limit - stored, &stored)) {
    }
    return stored;
}

// Reads up to and including `separator`, storing at most size - 1
// characters; the separator is consumed and not stored.  False only when
// nothing at all was read.  A record that lies whole in the buffer takes
// one search and one copy.
inline bool read_until(in_stream *in, char separator, char *dest, std::size_t size, uint32_t *length) {
    if (!input_available(in))
        return false;   // the buffer (perhaps the record) is left as it was
    std::size_t stored = 0, limit = size - 1;
    if (!take_until(in, separator, dest, limit, &stored))
        stored = read_on(in, separator, dest, limit, stored);
    dest[stored] = '\0';
    *length = static_cast<uint32_t>(stored);
    return true;
}

bool line_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    return read_until(in, '\n', dest, size, length);
}

bool character_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    return read_until(in, static_cast<char>(record_end), dest, size, length);
}

bool paragraph_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    while (input_available(in) && in->buffer[in->position] == '\n')
        ++in->position;
    // Line by line: a newline right after a line's newline ends the
    // paragraph (and is consumed).
    std::size_t stored = 0, limit = size - 1;
    while (stored < limit && input_available(in)) {
        const char *start = in->buffer + in->position;
        if (stored > 0 && dest[stored - 1] == '\n' && *start == '\n') {
            ++in->position;
            break;
        }
        std::size_t count = in->end - in->position;
        if (count > limit - stored)
            count = limit - stored;
        const char *newline = static_cast<const char *>(std::memchr(start, '\n', count));
        std::size_t taken = newline ? static_cast<std::size_t>(newline - start) + 1 : count;
        std::memcpy(dest + stored, start, taken);
        stored += taken;
        in->position += taken;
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

bool take_buffered_record(in_stream *in, const char **text, uint32_t *length) {
    if (record_end < 0)
        return false;
    const char *start = in->buffer + in->position;
    std::size_t count = in->end - in->position;
    if (count > RECORD_LIMIT)
        count = RECORD_LIMIT;   // a longer record is cut as the readers cut it
    const char *found = static_cast<const char *>(std::memchr(start, record_end, count));
    if (!found)
        return false;
    *text = start;
    *length = static_cast<uint32_t>(found - start);
    in->position += *length + 1;
    return true;
}

record_reader current_reader = line_reader;
int record_end = '\n';

void select_record_reader(const char *text, uint32_t length) {
    if (length == 0) {
        current_reader = paragraph_reader;
        record_end = -1;
    } else if (text[0] == '\n') {
        current_reader = line_reader;
        record_end = '\n';
    } else {
        current_reader = character_reader;
        record_end = static_cast<unsigned char>(text[0]);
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
    keep_record_out_of(stream);
    std::free(stream->buffer);
    delete stream;
}

in_stream *standard_input() {
    static in_stream *stream = open_input_handle(0);
    return stream;
}
