// Error numbers and their texts.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/errors.h"

namespace rt {

// Holds the runtime's error number and reports it as text. perror sends its pieces as raw writes
// to handle 2 of the current image, while perrorf goes through the host's stderr stream and adds
// the program name when one is set. For a number without a text, strerror gives an empty string,
// perror a general phrase and perrorf the number itself.
int error_number = 0;
const char *program_name = nullptr;

namespace {

// The position is the error number, so entries such as "error 14" hold a place and must stay.
const char *const texts[] = {
    "error 0",
    "invalid function number",
    "no such file or directory",
    "path not found",
    "too many open files",
    "access denied",
    "invalid handle",
    "memory control blocks destroyed",
    "insufficient memory",
    "invalid memory block address",
    "invalid environment",
    "invalid format",
    "invalid access code",
    "invalid data",
    "error 14",
    "invalid drive specified",
    "attempt to remove the current directory",
    "not the same device",
    "no more files",
    "write protected disk",
    "unknown unit",
    "drive not ready",
    "unknown command",
    "CRC error",
    "bad request structure length",
    "seek error",
    "unknown media type",
    "sector not found",
    "printer out of paper",
    "write fault",
    "read fault",
    "general failure",
    "sharing violation",
    "argument too large",
    "result too large",
    "no such process",
    "no space left on device",
};
constexpr int HIGHEST = static_cast<int>(sizeof texts / sizeof texts[0]) - 1;

// The lower bound matters because E_EXISTS is -1.
bool known(int number) { return number >= 0 && number <= HIGHEST; }

void raw(const char *text) {
    dos::image().write(2, text, static_cast<unsigned>(std::strlen(text)));
}

} // namespace

const char *strerror(int number) { return known(number) ? texts[number] : ""; }

void perror(const char *text) {
    const char *message = known(error_number) ? texts[error_number] : "Unknown error";
    raw(text);
    raw(": ");
    raw(message);
    raw("\n");
}

void perrorf(const char *format, ...) {
    // Taken before any output, so the report shows the number as it was on entry.
    int number = error_number;
    if (program_name != nullptr)
        std::fprintf(stderr, "%s: ", program_name);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    if (known(number))
        std::fprintf(stderr, ": %s\n", texts[number]);
    else
        std::fprintf(stderr, ": error %d\n", number);
}

} // namespace rt
