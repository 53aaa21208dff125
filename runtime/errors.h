// Error numbers and their texts.
#pragma once

namespace rt {

// The runtime's single error number: DOS error codes 1 to 32, the runtime's
// own 33 to 36, device errors 19 to 31, -1 after an exclusive create of an
// existing file.  (Named error_number because errno is the host's macro.)
extern int error_number;

// Error numbers the runtime sets itself.
enum : int {
    E_FILE_NOT_FOUND = 2,
    E_PATH_NOT_FOUND = 3,
    E_TOO_MANY_OPEN_FILES = 4,
    E_ACCESS_DENIED = 5,
    E_INVALID_HANDLE = 6,
    E_INSUFFICIENT_MEMORY = 8,
    E_INVALID_ENVIRONMENT = 10,
    E_INVALID_FORMAT = 11,
    E_NO_MORE_FILES = 18,
    E_WRITE_PROTECTED = 19,
    E_ARGUMENT_TOO_LARGE = 33,
    E_RESULT_TOO_LARGE = 34,
    E_NO_SUCH_PROCESS = 35,
    E_NO_SPACE = 36,
    E_EXISTS = -1,
};

// Text that prefixes perrorf reports; programs set it to their argument 0.
extern const char *program_name;

const char *strerror(int number);      // "" outside 0..36
void perror(const char *text);         // raw writes to handle 2
void perrorf(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace rt
