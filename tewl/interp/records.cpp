// Reading records: the main input (through the driver's file selection)
// and the redirected inputs of getline.
#include "runtime/runtime.h"
#include "tewl/interp/arith.h"
#include "tewl/interp/input.h"
#include "tewl/interp/interp.h"

uint32_t record_length;
bool fields_split;
in_stream *main_input;

namespace {

void close_main_input() {
    if (main_input != standard_input()) {
        rt::close(main_input->handle);
        close_input(main_input);
    }
    main_input = nullptr;
}

void count_record(cell *counter) {
    if (counter->flags & V_INT)
        counter->value.ival = static_cast<int32_t>(static_cast<uint32_t>(counter->value.ival) + 1);
    else
        assigncell(counter, arithmetic(ADD, counter, true_cell));
}

} // namespace

int readrecord(char *dest, uint32_t *length, in_stream *stream) {
    uint32_t read_length;
    if (dest == literal_buffer)
        protect_record_values();
    if (stream) {
        if (!read_with_current_reader(stream, dest, RECORD_SIZE, &read_length))
            return stream->error ? -1 : 0;
    } else {
        for (;;) {
            if (!main_input && !next_main_input())
                return 0;
            if (read_with_current_reader(main_input, dest, RECORD_SIZE, &read_length))
                break;
            if (main_input->error)
                report_main_input_error(main_input->error);
            close_main_input();
        }
        count_record(var_NR);
        count_record(var_FNR);
    }
    if (dest == literal_buffer) {
        record_length = read_length;
        forget_record_split();
        if (nf_referenced)
            splitrecord();
    }
    if (length)
        *length = read_length;
    return 1;
}

// The record loop's read: readrecord with its arguments known, so that the
// compiler drops the getline cases from the path every record takes.
[[gnu::flatten]] bool read_main_record() { return readrecord(literal_buffer, nullptr, nullptr) > 0; }

void clear_record() {
    protect_record_values();
    literal_buffer[0] = '\0';
    record_length = 0;
}
