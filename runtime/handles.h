// Reading and writing open handles, and streams on handles.
#pragma once

#include <cstdio>

namespace rt {

int read(int handle, void *buffer, unsigned count);    // bytes read, 0 at end, -1
int write(int handle, const void *buffer, unsigned count);
// Writes all `length` bytes, in as many calls as the handle needs: true, or
// false with error_number.  A write that stops short without an error means
// the file can grow no further (E_NO_SPACE).
bool write_all(int handle, const void *bytes, unsigned long length);
long lseek(int handle, long offset, int whence);       // whence 0, 1, 2 as SEEK_*
int isatty(int handle);                                 // 1 for a character device

// A C stream on a handle; closing it goes through rt::close, so pipe
// handles keep their bookkeeping.
std::FILE *fdopen(int handle, const char *mode);
// The handle a stream works on: the one given to fdopen, else the C
// library's own descriptor.  Reading the handle directly returns what is
// there, where a stream read waits until its whole count has arrived.
int fileno(std::FILE *stream);

} // namespace rt
