// C streams on runtime handles.  The stream's reads, writes, seeks and its
// close go through the DOS services and rt::close, so that closing a stream
// on a pipe handle keeps the pipe bookkeeping (a temporary file disappears
// with its last handle, readers are rewound when the last writer closes).
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/process.h"
#include "runtime/process_internal.h"

namespace rt {

namespace {

struct stream_cookie {
    int handle;
    bool append;        // every write goes to the end of the file
    std::FILE *stream;
};

// Every stream opened here, so that its handle can be found again.  Kept
// beyond the end of the program, since streams left open are flushed then.
std::vector<stream_cookie *> &open_cookies() {
    static auto *cookies = new std::vector<stream_cookie *>;
    return *cookies;
}

constexpr int INVALID_ACCESS_CODE = 12;

// The largest count one DOS read or write takes.
constexpr std::size_t TRANSFER_LIMIT = 0x8000;

ssize_t read_stream(void *cookie, char *buffer, std::size_t size) {
    int handle = static_cast<stream_cookie *>(cookie)->handle;
    unsigned count = static_cast<unsigned>(size < TRANSFER_LIMIT ? size : TRANSFER_LIMIT);
    return dos::check(dos::image().read(handle, buffer, count));
}

// A stream write counts as done only when every byte is written.
ssize_t write_stream(void *cookie, const char *buffer, std::size_t size) {
    int handle = static_cast<stream_cookie *>(cookie)->handle;
    if (static_cast<stream_cookie *>(cookie)->append && dos::check(dos::image().seek(handle, 0, SEEK_END)) < 0)
        return -1;
    std::size_t done = 0;
    while (done < size) {
        std::size_t rest = size - done;
        unsigned count = static_cast<unsigned>(rest < TRANSFER_LIMIT ? rest : TRANSFER_LIMIT);
        long written = dos::check(dos::image().write(handle, buffer + done, count));
        if (written <= 0)
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

int seek_stream(void *cookie, off64_t *position, int whence) {
    int handle = static_cast<stream_cookie *>(cookie)->handle;
    long result = dos::check(dos::image().seek(handle, static_cast<long>(*position), whence));
    if (result < 0)
        return -1;
    *position = result;
    return 0;
}

int close_stream(void *cookie) {
    auto *kept = static_cast<stream_cookie *>(cookie);
    std::vector<stream_cookie *> &cookies = open_cookies();
    for (std::size_t i = 0; i < cookies.size(); ++i)
        if (cookies[i] == kept) {
            cookies.erase(cookies.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    int result = rt::close(kept->handle);
    delete kept;
    return result;
}

bool valid_mode(const char *mode) {
    return mode != nullptr && mode[0] != '\0' && std::strchr("rwa", mode[0]) != nullptr;
}

} // namespace

std::FILE *fdopen(int handle, const char *mode) {
    if (!valid_mode(mode)) {
        error_number = INVALID_ACCESS_CODE;
        return nullptr;
    }
    long information = dos::image().device_information(handle);
    if (information < 0) {
        dos::fail(information);
        return nullptr;
    }
    auto *cookie = new stream_cookie{handle, mode[0] == 'a', nullptr};
    cookie_io_functions_t functions{read_stream, write_stream, seek_stream, close_stream};
    std::FILE *stream = fopencookie(cookie, mode, functions);
    if (stream == nullptr) {
        delete cookie;
        error_number = E_INSUFFICIENT_MEMORY;
        return nullptr;
    }
    cookie->stream = stream;
    open_cookies().push_back(cookie);
    // A console gets its output a line at a time, as the C library does for
    // the standard streams.
    if (rt::isatty(handle))
        std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
    return stream;
}

int fileno(std::FILE *stream) {
    for (stream_cookie *cookie : open_cookies())
        if (cookie->stream == stream)
            return cookie->handle;
    return ::fileno(stream);
}

} // namespace rt
