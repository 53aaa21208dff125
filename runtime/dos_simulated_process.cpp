// The DOS start of a child (see dos_simulated_process.h).
#include "runtime/dos_simulated_process.h"

#include <cstring>

namespace rt::dos {

namespace {

// Turns a request's argument and environment vectors into the two byte strings a DOS child starts
// with; the command tail is built only once the image has shown it has memory for the block.
constexpr std::size_t TAIL_TEXT_LIMIT = 124;
constexpr std::size_t PARAGRAPH = 16;
constexpr long INSUFFICIENT_MEMORY = -8;

} // namespace

std::string child_environment_block(char *const argv[], char *const envp[]) {
    std::string block;
    for (char *const *a = argv; a && *a; ++a) {
        block += '~';
        block += *a;
        block += '\0';
    }
    for (char *const *e = envp; e && *e; ++e) {
        block += *e;
        block += '\0';
    }
    block += '\0';
    return block;
}

std::string child_command_tail(char *const argv[]) {
    std::string text;
    // A null or empty vector has no argument 0 to skip, so the loop ends at once.
    for (char *const *a = argv && *argv ? argv + 1 : argv; a && *a; ++a) {
        // The 1 counts the leading space: a single argument of 123 characters still fits.
        if (text.size() + 1 + std::strlen(*a) > TAIL_TEXT_LIMIT)
            break;
        text += ' ';
        text += *a;
    }
    std::string tail(1, static_cast<char>(text.size()));
    tail += text;
    tail += "\r\n";
    return tail;
}

long build_dos_child_start(const program_request &request, dos_child_start &start) {
    start.environment_block = child_environment_block(request.argv, request.envp);
    // Rounds up: 33 bytes take 3 paragraphs, 48 bytes.
    std::size_t paragraphs = (start.environment_block.size() + PARAGRAPH - 1) / PARAGRAPH;
    void *memory = image().allocate(paragraphs * PARAGRAPH);
    if (memory == nullptr)
        return INSUFFICIENT_MEMORY;
    image().release(memory);
    start.command_tail = child_command_tail(request.argv);
    return 0;
}

} // namespace rt::dos
