// The environment block of the process image: its argument entries, the
// environment start, the environment view and getenv.
#include <cstring>
#include <vector>

#include "runtime/dos.h"
#include "runtime/startup.h"
#include "runtime/startup_image.h"

namespace rt::startup {

// Separates the leading '~' argument entries of the image's environment block from the variables
// behind them and looks variables up there. The start of the variables and the pointer view are
// worked out in state(), which keeps them until the image generation changes; getenv and
// environment() both go through it. Nothing is copied, so the pointers handed out lead into the
// image's own block.
environment_scan scan_environment(const char *block) {
    environment_scan scan{0, 0};
    const char *at = block;
    while (*at == '~') {
        ++scan.argument_count;
        at += std::strlen(at) + 1;
    }
    scan.start = static_cast<std::size_t>(at - block);
    return scan;
}

namespace {

// Stops behind the empty string that ends the list, where the count word begins.
const char *after_strings(const char *block) {
    const char *at = block;
    while (*at != '\0')
        at += std::strlen(at) + 1;
    return at + 1;
}

struct environment_state {
    unsigned generation = ~0u;
    const char *strings = nullptr;
    std::vector<char *> view;
};

environment_state &state() {
    static environment_state current;
    unsigned generation = dos::image_generation();
    if (current.generation != generation) {
        const char *block = dos::image().environment_block();
        current.generation = generation;
        current.strings = block + scan_environment(block).start;
        current.view.clear();
        for (const char *at = current.strings; *at != '\0'; at += std::strlen(at) + 1)
            if (*at != '~')     // an argument entry is never a variable, wherever it stands
                current.view.push_back(const_cast<char *>(at));
        // Added even when there are no variables, so a caller walking the view always finds its
        // end.
        current.view.push_back(nullptr);
    }
    return current;
}

} // namespace

unsigned environment_count_word(const char *block) {
    const unsigned char *count = reinterpret_cast<const unsigned char *>(after_strings(block));
    return count[0] | (count[1] << 8);
}

const char *environment_program_path(const char *block) { return after_strings(block) + 2; }

const char *environment_strings() { return state().strings; }

} // namespace rt::startup

namespace rt {

const char *getenv(const char *name) {
    std::size_t length = std::strlen(name);
    if (std::strchr(name, '=') != nullptr)
        return nullptr;     // the text before a string's first '=' never holds one
    // The '=' test after the compared text keeps PATH from matching PATHEXT=, and the result is
    // the text right behind that sign.
    for (const char *at = startup::environment_strings(); *at != '\0'; at += std::strlen(at) + 1)
        if (*at != '~' && std::strncmp(at, name, length) == 0 && at[length] == '=')
            return at + length + 1;
    return nullptr;
}

char **environment() { return startup::state().view.data(); }

} // namespace rt
