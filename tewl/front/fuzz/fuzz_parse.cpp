// Arbitrary program text through the lexer and the parser: every input
// either parses or ends in a diagnostic, never in a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tewl/cell.h"

namespace {

struct fatal_error {};

[[noreturn]] void throw_fatal(int) { throw fatal_error{}; }

std::FILE *null_stream() {
    static std::FILE *stream = std::fopen("/dev/null", "w");
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    reset_symbol_table();
    reset_lexer();
    running = false;
    fatal_exit_hook = throw_fatal;
    std::FILE *saved = stderr;
    stderr = null_stream();  // diagnostics are expected; keep the output quiet
    try {
        create_shared_cells();
        create_builtin_functions(nullptr);
        create_keywords();
        create_builtin_variables(" ");
        set_program_text(text.c_str());
        parse_program();
    } catch (const fatal_error &) {
    }
    stderr = saved;
    reset_symbol_table();
    reset_lexer();
    return 0;
}
