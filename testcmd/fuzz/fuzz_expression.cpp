// Fuzzes test's expression parser: the input is an argument vector, the
// arguments separated by NUL bytes; an odd first byte runs it as [.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testcmd/test_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    constexpr std::size_t kMaxArguments = 256;
    static std::FILE *errors = std::fopen("/dev/null", "w");
    if (size == 0 || !errors) return 0;
    std::vector<std::string> texts{(data[0] & 1) ? "[" : "test"};
    std::string current;
    for (std::size_t i = 1; i < size && texts.size() < kMaxArguments; i++) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current.push_back(char(data[i]));
        }
    }
    if (!current.empty()) texts.push_back(current);
    std::vector<char *> argv;
    for (std::string &text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int status = testcmd::run_test(int(texts.size()), argv.data(), errors);
    if (status < 0 || status > 2) __builtin_trap();
    return 0;
}
