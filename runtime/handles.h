// Reading and writing open handles, and streams on handles.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace rt {

int read(int handle, void *buffer, unsigned count);    // bytes read, 0 at end, -1
int write(int handle, const void *buffer, unsigned count);
// Writes all `length` bytes, in as many calls as the handle needs: true, or
// false with error_number.  A write that stops short without an error means
// the file can grow no further (E_NO_SPACE).
bool write_all(int handle, const void *bytes, unsigned long length);
long lseek(int handle, long offset, int whence);       // whence 0, 1, 2 as SEEK_*
int isatty(int handle);                                 // 1 for a console
int is_device_handle(int handle);   // 1 for any device (a console, NUL; a pipe on the host), 0 for a file
int screen_rows(int handle);        // rows of the console at the handle, or -1

// A C stream on a handle; closing it goes through rt::close, so pipe
// handles keep their bookkeeping.
std::FILE *fdopen(int handle, const char *mode);
// The handle a stream works on: the one given to fdopen, else the C
// library's own descriptor.  Reading the handle directly returns what is
// there, where a stream read waits until its whole count has arrived.
int fileno(std::FILE *stream);

// Writes `count` bytes to a stream that no other thread uses.  Text that
// fits in a fully buffered stream's buffer is copied there directly, as
// putc does for one byte, without the library's general write path; a
// line-buffered or unbuffered stream, or a full buffer, takes that path.
inline void put_text(std::FILE *stream, const char *text, std::size_t count) {
#ifdef __GLIBC__
    // A line-buffered stream keeps its end of room below its write point.
    std::ptrdiff_t room = stream->_IO_write_end - stream->_IO_write_ptr;
    if (room >= 0 && count <= static_cast<std::size_t>(room)) {
        // One byte (a separator, usually) is stored without a call.
        if (count == 1)
            *stream->_IO_write_ptr = *text;
        else if (count)
            std::memcpy(stream->_IO_write_ptr, text, count);
        stream->_IO_write_ptr += count;
        return;
    }
#endif
    fwrite_unlocked(text, 1, count, stream);
}

} // namespace rt
