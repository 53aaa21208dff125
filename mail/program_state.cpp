// The program-wide state and the one way out of the program, which removes
// every temporary file the program made.
#include "mail/program_state.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/startup.h"

namespace mail {

program_state program;

namespace {

std::vector<char *> &temporaries() {
    static auto *names = new std::vector<char *>;   // never destroyed
    return *names;
}

} // namespace

// The buffer is static and refilled on each call; a name such as "mailbox" yields "mailb".
const char *scratch_prefix() {
    // Temporary names take a prefix of at most five characters.
    static char prefix[6];
    std::snprintf(prefix, sizeof prefix, "%s", program.name);
    return prefix;
}

// The list keeps its own copy, so the caller still owns `name`. A name already listed is not added
// twice.
void remember_temporary(const char *name) {
    for (char *known : temporaries())
        if (std::strcmp(known, name) == 0)
            return;
    char *copy = strdup(name);
    if (copy != nullptr)
        temporaries().push_back(copy);
}

namespace {

// Matches by content, so any equal string will do; an unlisted name changes nothing. The file is
// unlinked before its entry is freed, because the entry holds the path.
void drop_temporary(const char *name, bool remove) {
    std::vector<char *> &names = temporaries();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::strcmp(names[i], name) == 0) {
            if (remove)
                rt::unlink(names[i]);
            std::free(names[i]);
            names.erase(names.begin() + static_cast<long>(i));
            return;
        }
}

} // namespace

void forget_temporary(const char *name) { drop_temporary(name, true); }
void keep_temporary(const char *name) { drop_temporary(name, false); }

std::FILE *create_scratch_file(const char *mode) {
    if (program.scratch_name != nullptr)
        forget_temporary(program.scratch_name);
    char *name = nullptr;
    int handle = rt::create_temporary(nullptr, scratch_prefix(), &name);
    if (handle < 0)
        return nullptr;
    // The old name is freed only once a new file exists, so after a failed creation
    // program.scratch_name still holds it for the caller's message.
    std::free(program.scratch_name);
    program.scratch_name = name;
    remember_temporary(name);
    std::FILE *stream = rt::fdopen(handle, mode);
    // The name stays registered here, so leave_program still removes the file.
    if (stream == nullptr)
        rt::close(handle);
    return stream;
}

void leave_program(int status) {
    // Buffered output of every open stream is written out before the files are unlinked and the
    // process ends.
    std::fflush(nullptr);
    for (char *name : temporaries()) {
        rt::unlink(name);
        std::free(name);
    }
    temporaries().clear();
    rt::exit(status);
}

} // namespace mail
