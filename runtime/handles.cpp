// Reading and writing open handles.
#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/handles.h"

namespace rt {

int read(int handle, void *buffer, unsigned count) {
    return static_cast<int>(dos::check(dos::image().read(handle, buffer, count)));
}

int write(int handle, const void *buffer, unsigned count) {
    return static_cast<int>(dos::check(dos::image().write(handle, buffer, count)));
}

// Zero length returns true without any call to write, leaving error_number as it was.
bool write_all(int handle, const void *bytes, unsigned long length) {
    // Keeps each count, and so each result, within a positive int; 2.5 GiB goes out as 1, 1 and
    // 0.5 GiB if no call stops short.
    constexpr unsigned long PIECE = 1ul << 30;
    const char *next = static_cast<const char *>(bytes);
    while (length > 0) {
        // Cleared so that an old error is not taken for the cause of this call's failure.
        error_number = 0;
        int done = write(handle, next, static_cast<unsigned>(length < PIECE ? length : PIECE));
        if (done <= 0) {
            if (done == 0 || error_number == 0)
                error_number = E_NO_SPACE;
            return false;
        }
        // A short write is not a failure yet: the rest is tried again, and only a result of 0 or
        // less ends the loop.
        next += done;
        length -= static_cast<unsigned long>(done);
    }
    return true;
}

long lseek(int handle, long offset, int whence) {
    return dos::check(dos::image().seek(handle, offset, whence));
}

namespace {

// The handle's device information word; 0 (a file) when it cannot be read.
long device_bits(int handle) {
    long information = dos::image().device_information(handle);
    if (information < 0) {
        dos::fail(information);
        return 0;
    }
    return information;
}

} // namespace

// A console device: the device bit with the standard input or output bit.
int isatty(int handle) {
    long information = device_bits(handle);
    constexpr long console = dos::DEVICE_STANDARD_INPUT | dos::DEVICE_STANDARD_OUTPUT;
    // The device bit must be tested too, since for a disk file DOS keeps the drive number in the
    // low bits.
    return (information & dos::DEVICE_IS_DEVICE) && (information & console) ? 1 : 0;
}

int is_device_handle(int handle) { return device_bits(handle) & dos::DEVICE_IS_DEVICE ? 1 : 0; }

// A handle that is no console gives -1 without asking the image for rows.
int screen_rows(int handle) { return isatty(handle) == 1 ? dos::image().screen_rows(handle) : -1; }

} // namespace rt
