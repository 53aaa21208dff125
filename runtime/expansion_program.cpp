// The expansion program protocol: the program (GLOB, or /etc/glob.exe under
// the root directory) gets an environment of one string, the address of the
// argument area in eight hexadecimal digits, and rewrites the list in place.
#include <cstdio>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/rootdir.h"
#include "runtime/startup.h"
#include "runtime/startup_image.h"

namespace rt::startup {

namespace {
constexpr std::size_t SMALL_BLOCK = 16;
}

int run_expansion_program(char *area) {
    const dos::services &dos = dos::image();
    const char *path = rt::getenv("GLOB");
    if (path == nullptr)
        path = rt::map_root_path("/etc/glob.exe");
    char *block = static_cast<char *>(dos.allocate(SMALL_BLOCK));
    if (block == nullptr)
        return 8;
    std::memset(block, 0, SMALL_BLOCK);
    std::snprintf(block, SMALL_BLOCK, "%08X", static_cast<unsigned>(dos.far_address(area)));
    static const unsigned char empty_tail[] = {0, '\r'};
    char *argv[] = {const_cast<char *>(path), nullptr};
    char *envp[] = {block, nullptr};
    dos::program_request request{path, argv, envp, block, 10, empty_tail};
    long result = dos.load_and_execute(request);
    dos.release(block);
    if (result < 0)
        return static_cast<int>(-result);
    return dos.child_return_code();
}

} // namespace rt::startup
