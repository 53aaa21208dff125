// Fuzz support: runs a piece of tewl with its fatal diagnostics turned into
// a return (the fatal hook throws instead of ending the process) and
// standard error sent to /dev/null, since a diagnostic is the expected
// outcome of most inputs.
#pragma once

#include <cstdio>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/values.h"

namespace fuzz_support {

struct fatal_error {};

[[noreturn]] inline void throw_fatal(int) { throw fatal_error{}; }

template <typename Action>
void run_quietly(Action action) {
    static std::FILE *null_stream = std::fopen("/dev/null", "w");
    fatal_exit_hook = throw_fatal;
    std::FILE *saved = stderr;
    stderr = null_stream;
    try {
        action();
    } catch (const fatal_error &) {
    }
    stderr = saved;
}

} // namespace fuzz_support
