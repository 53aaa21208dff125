// Start-up on arbitrary process images: the input is the command-tail text,
// a 0xFF byte, then the environment strings separated by NULs.  The first
// byte's low bit puts the convention marker after the carriage return.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/dos_simulated.h"
#include "runtime/startup.h"

namespace {

int check_vector(int argc, char **argv) {
    if (argc < 0 || argv[argc] != nullptr)
        __builtin_trap();
    for (int i = 0; i < argc; ++i)
        (void)std::strlen(argv[i]);
    for (char **e = rt::environment(); *e; ++e)
        if (**e == '~')
            __builtin_trap();   // argument entries are never variables
    return argc;
}

long expansion_succeeds(const rt::dos::program_request &) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    bool marker = data[0] & 1;
    std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
    std::size_t split = input.find('\xFF');
    std::string tail = input.substr(0, split == std::string::npos ? input.size() : split);
    if (tail.size() > 127)
        tail.resize(127);
    std::vector<std::string> strings;
    if (split != std::string::npos) {
        std::string rest = input.substr(split + 1);
        std::size_t at = 0;
        while (at < rest.size()) {
            std::size_t end = rest.find('\0', at);
            if (end == std::string::npos)
                end = rest.size();
            if (end > at)
                strings.push_back(rest.substr(at, end - at));
            at = end + 1;
        }
    }
    rt::dos::simulated_process process;
    process.command_tail = rt::dos::dos_command_tail(tail, marker);
    process.environment_block = rt::dos::dos_environment_block(strings);
    process.run_program = expansion_succeeds;
    rt::dos::run_simulated(process, check_vector);
    return 0;
}
