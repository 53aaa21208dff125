// Temporary names, and creating temporary files from them safely.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/host_places.h"
#include "runtime/paths.h"
#include "runtime/rootdir.h"
#include "runtime/startup.h"

namespace rt {

namespace {

constexpr std::size_t LONGEST_PREFIX = 5;
constexpr unsigned NAMES_PER_PROCESS = 26 * 26 * 26;
// Shared by every tempnam call and never reset, so successive calls get different letters until
// 17576 names have been used.
unsigned counter = 0;

bool is_directory(const char *path) {
    file_status record;
    int saved = error_number;   // tempnam leaves the error number alone
    bool directory = path != nullptr && stat(path, &record) == 0 &&
                     (record.st_mode & MODE_TYPE_MASK) == MODE_DIRECTORY;
    error_number = saved;
    return directory;
}

// Takes the first candidate that is a directory; an unset TMPDIR is null, which is_directory
// rejects. The map_root_path result lasts only until its next call, so the caller must copy it
// first.
const char *temporary_directory(const char *directory) {
    if (is_directory(directory))
        return directory;
    const char *variable = rt::getenv("TMPDIR");
    if (is_directory(variable))
        return variable;
    const char *fixed = map_root_path("/tmp");
    if (is_directory(fixed))
        return fixed;
    // The host's own directory before the current one, which the user may
    // not be able to write.
    if (const char *host = host_place_path(dos::host_place::temporary_files))
        return host;
    return is_directory(".") ? "." : nullptr;
}

} // namespace

// Only builds a name and creates nothing; the caller frees the result.
char *tempnam(const char *directory, const char *prefix) {
    if (prefix == nullptr)
        prefix = "";
    if (std::strlen(prefix) > LONGEST_PREFIX)
        return nullptr;
    const char *place = temporary_directory(directory);
    if (place == nullptr)
        return nullptr;
    std::size_t length = std::strlen(place);
    bool separated = length > 0 && (place[length - 1] == '/' || place[length - 1] == '\\');
    // Separator, prefix, four hex digits, dot, three letters and terminator: "/tmp" needs 4 + 15 =
    // 19 bytes.
    std::size_t size = length + 1 + LONGEST_PREFIX + 4 + 1 + 3 + 1;
    char *name = static_cast<char *>(std::malloc(size));
    if (name == nullptr)
        return nullptr;
    unsigned number = counter++;
    // The letters are the number in base 26: 0 gives "aaa", 27 gives "abb", and 17576 gives "aaa"
    // again. The mask holds the identifier to the four digits allowed for in the size.
    std::snprintf(name, size, "%s%s%s%04X.%c%c%c", place, separated ? "" : "/", prefix,
                  dos::image().process_identifier() & 0xFFFF, 'a' + number / 676 % 26, 'a' + number / 26 % 26,
                  'a' + number % 26);
    return name;
}

int create_temporary(const char *directory, const char *prefix, char **name) {
    *name = nullptr;
    // Tested before tempnam, whose null result would be reported below as a missing path.
    if (prefix != nullptr && std::strlen(prefix) > LONGEST_PREFIX) {
        error_number = E_ARGUMENT_TOO_LARGE;
        return -1;
    }
    // Each turn advances the counter, so the loop tries every letter combination once before
    // giving up.
    for (unsigned tried = 0; tried < NAMES_PER_PROCESS; ++tried) {
        char *candidate = tempnam(directory, prefix);
        if (candidate == nullptr) {
            error_number = E_PATH_NOT_FOUND;
            return -1;
        }
        long handle = dos::image().create_new(candidate, true);
        if (handle >= 0) {
            *name = candidate;
            return static_cast<int>(handle);
        }
        std::free(candidate);
        // Only a name already taken is worth another try; other failures end the search at once.
        if (handle != -dos::DOS_FILE_EXISTS)
            return static_cast<int>(dos::fail(handle));
    }
    error_number = E_EXISTS;
    return -1;
}

} // namespace rt
