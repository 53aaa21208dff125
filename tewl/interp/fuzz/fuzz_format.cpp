// Arbitrary format texts through the printf engine, with a fixed list of
// arguments (numbers and strings): every format either formats or ends in
// the "insufficient arguments" diagnostic, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tewl/syntax/fuzz/quiet_run.h"
#include "tewl/interp/interp.h"

namespace {

// The argument list: the format cell, then numbers and strings.
cell *format_cell;
cell *argument_list;

bool set_up() {
    create_startup_symbols(nullptr, " ");
    format_cell = make_string("", 0, 0);
    cell *values[] = {make_int(-42), make_real(3.25), make_string("text", 4, 0), make_int(65),
                      make_real(-1e300), make_string("", 0, 0), make_int(7)};
    cell *rest = nullptr;
    for (int i = sizeof values / sizeof values[0] - 1; i >= 0; --i)
        rest = rest ? make_node(LIST, values[i], rest) : values[i];
    argument_list = make_node(LIST, format_cell, rest);
    running = true;
    return true;
}

// A width or precision of millions asks, legitimately, for megabytes of
// padding; such formats only make the run slow, so they are left out.  The
// engine skips 'l' and 'L' inside a directive, so they do not end a run
// of digits ("%2L0000L00008e" asks for a width of 2000000008).
bool has_huge_number(const std::string &format) {
    std::size_t digits = 0;
    for (char c : format) {
        if (c == 'l' || c == 'L')
            continue;
        digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
        if (digits > 5)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    static bool ready = set_up();
    (void)ready;
    std::string format(reinterpret_cast<const char *>(data), size);
    if (has_huge_number(format))
        return 0;
    format_cell->value.sval = format.data();
    format_cell->length = static_cast<uint32_t>(format.size());
    fuzz_support::run_quietly([] {
        text_buffer out;
        format_values(argument_list, out);
    });
    hold_count = 0;
    release_temporaries();
    return 0;
}
