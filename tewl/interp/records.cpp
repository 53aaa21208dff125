// Reading records: the main input (through the driver's file selection)
// and the redirected inputs of getline.
#include <cstring>

#include "runtime/runtime.h"
#include "tewl/interp/arith.h"
#include "tewl/interp/interp.h"

char *record_text = literal_buffer;
uint32_t record_length;
in_stream *record_holder;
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

[[gnu::noinline]] void add_to_count(cell *counter, uint32_t count) {
    assigncell(counter, arithmetic(ADD, counter, count == 1 ? true_cell : make_int(static_cast<int32_t>(count))));
}

// The counter grows by `count`; an integer wraps as a 32-bit count does.
inline void count_records(cell *counter, uint32_t count) {
    if (counter->flags & V_INT)
        counter->value.ival = static_cast<int32_t>(static_cast<uint32_t>(counter->value.ival) + count);
    else
        add_to_count(counter, count);
}

// NR and FNR grow: inline on the record loop's path, which count_main_records
// serves elsewhere.
inline void count_records_read(uint32_t count) {
    count_records(var_NR, count);
    count_records(var_FNR, count);
}

// The record read is $0: its fields are yet to be split.
void take_record(uint32_t length) {
    record_length = length;
    forget_record_split();
    if (nf_referenced)
        splitrecord();
}

} // namespace

void count_main_records(uint32_t count) { count_records_read(count); }

void keep_record_copy() {
    if (!record_holder)
        return;
    if (borrowers.count)
        copy_borrowed_texts(record_text, record_text + record_length + 1);
    std::memcpy(literal_buffer, record_text, record_length + 1);
    move_record_split(record_text, literal_buffer);
    use_record_buffer();
}

int readrecord(char *dest, uint32_t *length, in_stream *stream) {
    uint32_t read_length;
    if (dest == literal_buffer) {
        protect_record_values();
        keep_record_copy();   // $0 is left as it was if nothing is read
    }
    if (stream) {
        if (!current_reader(stream, dest, RECORD_SIZE, &read_length))
            return stream->error ? -1 : 0;
    } else {
        for (;;) {
            if (!main_input && !next_main_input())
                return 0;
            if (current_reader(main_input, dest, RECORD_SIZE, &read_length))
                break;
            if (main_input->error)
                report_main_input_error(main_input->error);
            close_main_input();
        }
        count_records_read(1);
    }
    if (dest == literal_buffer)
        take_record(read_length);
    if (length)
        *length = read_length;
    return 1;
}

namespace {

// A record that lies whole in the stream's buffer becomes $0 where it
// lies, its separator overwritten by the NUL that ends it: one search and
// no copy.  False for any other, which the caller reads with readrecord.
inline bool take_record_in_place(in_stream *in) {
    if (record_end < 0)
        return false;
    char *start = in->buffer + in->position;
    std::size_t count = in->end - in->position;
    if (count > RECORD_LIMIT)
        count = RECORD_LIMIT;   // a longer record is cut as readrecord cuts it
    char *found = static_cast<char *>(std::memchr(start, record_end, count));
    if (!found)
        return false;
    protect_record_values();
    *found = '\0';
    in->position += static_cast<std::size_t>(found - start) + 1;
    record_text = start;
    record_holder = in;
    take_record(static_cast<uint32_t>(found - start));
    return true;
}

} // namespace

bool read_main_record() {
    if (main_input && take_record_in_place(main_input)) {
        count_records_read(1);
        return true;
    }
    return readrecord(literal_buffer, nullptr, nullptr) > 0;
}

// getline's own copy of the record loop's read (which stays inlined in
// the loop as its only caller).
int read_record_from(in_stream *stream) {
    in_stream *in = stream ? stream : main_input;
    if (in && take_record_in_place(in)) {
        if (!stream)
            count_records_read(1);
        return 1;
    }
    return readrecord(literal_buffer, nullptr, stream);
}

void clear_record() {
    protect_record_values();
    use_record_buffer();
    literal_buffer[0] = '\0';
    record_length = 0;
}
