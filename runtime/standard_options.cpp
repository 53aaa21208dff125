/*
 * Compares only argument 1 with two fixed words and prints the answer through stdio; the closing
 * flush brings out write errors that buffering would otherwise hide until after the status was
 * chosen.
 */
#include "runtime/standard_options.h"

#include <cstdio>
#include <cstring>

#include "runtime/paths.h"

namespace rt {

const char suite_version[] = SUITE_VERSION;

int answer_standard_option(int argc, char **argv, const char *name, const char *usage) {
    if (argc < 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        const char *called = argv[0] ? base_name(argv[0]) : "";
        std::printf("%s (dosix) %s\n", *called ? called : name, suite_version);
    } else {
        return -1;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace rt
