// Reading a record up to a separator byte out of an input stream's buffer:
// inline, so that the record loop reads a record that lies whole in the
// buffer with one search and one copy and no call through the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tewl/interp/interp.h"

// Refills an empty buffer; false at the end of input (or on an error).
bool refill_input(in_stream *in);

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
std::size_t read_on(in_stream *in, char separator, char *dest, std::size_t limit, std::size_t stored);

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

// The byte that ends a record for the line and single-character readers;
// -1 while the paragraph reader is selected.
extern int record_end;

// One record through the current reader, the line and single-character
// readers' work done here without the call.
inline bool read_with_current_reader(in_stream *in, char *dest, std::size_t size, uint32_t *length) {
    if (record_end >= 0)
        return read_until(in, static_cast<char>(record_end), dest, size, length);
    return current_reader(in, dest, size, length);
}
