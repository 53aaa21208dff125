// The password file on arbitrary contents: every record read, every field
// a terminated text, and getpwnam finding the first line of a name.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "runtime/dos_simulated.h"
#include "runtime/sysinfo.h"

namespace {

// A root directory of this process with etc/passwd in it, removed at exit.
struct scratch_root {
    std::string path = (std::filesystem::temp_directory_path() / ("fuzz-passwd-" + std::to_string(::getpid())))
                           .string();
    scratch_root() { std::filesystem::create_directories(path + "/etc"); }
    ~scratch_root() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string &root() {
    static const scratch_root directory;
    return directory.path;
}

void check(const rt::passwd *record) {
    for (const char *text : {record->pw_name, record->pw_passwd, record->pw_age, record->pw_comment,
                             record->pw_gecos, record->pw_dir, record->pw_shell})
        (void)std::strlen(text);
    if (record->pw_uid < 0 || record->pw_uid > 0xFFFF || record->pw_gid < 0 || record->pw_gid > 0xFFFF)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::ofstream(root() + "/etc/passwd", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    rt::dos::simulated_process process;
    process.environment_block = rt::dos::dos_environment_block({"ROOTDIR=" + root()});
    rt::dos::simulated_image image(process);
    std::string first_name;
    bool first = true;
    while (rt::passwd *record = rt::getpwent()) {
        check(record);
        if (first)
            first_name = record->pw_name;
        first = false;
    }
    if (!first) {
        rt::passwd *found = rt::getpwnam(first_name.c_str());
        if (found == nullptr || first_name != found->pw_name)
            __builtin_trap();
    }
    return 0;
}
