// Arbitrary program text through the lexer and the parser: every input
// either parses or ends in a diagnostic, never in a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/syntax/syntax.h"
#include "tewl/syntax/fuzz/quiet_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    reset_symbol_table();
    reset_lexer();
    running = false;
    fuzz_support::run_quietly([&] {
        create_startup_symbols(nullptr, " ");
        set_program_text(text.c_str());
        parse_program();
    });
    reset_symbol_table();
    reset_lexer();
    return 0;
}
