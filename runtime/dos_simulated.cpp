// The simulated DOS process image (see dos_simulated.h).
#include "runtime/dos_simulated.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/startup.h"

namespace rt::dos {

namespace {

// Runs a program against a service table that answers from a simulated_process record and falls
// back on the host's entries for the rest. A simulated_image points `active` at the record and
// puts the table in use; the table's functions read the record and note in it what the program
// did. `active` and `blocks` are shared by the whole file, so only one image can exist at a time.
// The program's end travels as a thrown simulated_exit from terminate to run_simulated, which
// returns its status.
struct simulated_exit {
    int status;
};

// Not owned: the caller's record must outlive the image. The table's functions use it without a
// test, so it has to be set before any of them is called.
simulated_process *active = nullptr;
std::vector<void *> blocks;     // every block handed out, freed after the run

const unsigned char *command_tail() {
    return reinterpret_cast<const unsigned char *>(active->command_tail.data());
}
const char *environment_block() { return active->environment_block.data(); }
std::size_t argument_area_size() { return active->argument_area_size; }

unsigned process_identifier() { return active->process_identifier; }

void *allocate(std::size_t bytes) {
    if (active->memory_exhausted)
        return nullptr;
    void *block = std::calloc(1, bytes);
    blocks.push_back(block);
    return block;
}

void release(void *block) {
    for (void *&kept : blocks)
        if (kept == block) {
            std::free(kept);
            // The entry is emptied, not erased, so that later blocks keep their numbers and with
            // them their far addresses. Freeing the null again in free_blocks does nothing.
            kept = nullptr;
        }
}

// Far addresses: segment 0x1000 + the block's number, offset 0.
uint32_t far_address(const void *block) {
    // The third block, i = 2, gets 0x10020000. Only a block's start is matched; a pointer into its
    // middle gives 0.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] == block)
            return static_cast<uint32_t>(0x1000 + i) << 16;
    return 0;
}

long load_and_execute(const program_request &request) {
    // Noted before the fake runs, so a program that is not found is listed as well.
    active->programs_run.push_back(request.path);
    return active->run_program ? active->run_program(request) : -2;
}

int child_return_code() { return active->child_code; }
// Only the low byte survives, as in a DOS return code: 256 becomes 0. The throw unwinds the
// program's frames.
void terminate(int status) { throw simulated_exit{status & 0xFF}; }
void install_critical_error_policy() { active->critical_error_policy = true; }
int extended_error() { return active->extended_error; }

long write(int handle, const void *buffer, unsigned count) {
    if (handle != 2)
        return host_services().write(handle, buffer, count);
    active->standard_error.append(static_cast<const char *>(buffer), count);
    return count;
}

void read_clock(clock_reading *reading, bool universal) {
    if (active->clock)
        *reading = *active->clock;
    else
        host_services().read_clock(reading, universal);
}

long machine_name(char *result, std::size_t size) {
    if (active->no_machine_name)
        return -1;
    if (!active->machine_name)
        return host_services().machine_name(result, size);
    std::snprintf(result, size, "%s", active->machine_name->c_str());
    return 0;
}

long find_first(const char *path, int attributes, directory_entry *entry) {
    // Only a search for exactly the volume label attribute is answered here; a mixed search goes
    // to the host.
    if (attributes != ATTR_VOLUME_LABEL || !active->volume_label)
        return host_services().find_first(path, attributes, entry);
    *entry = directory_entry{};
    entry->attributes = ATTR_VOLUME_LABEL;
    std::snprintf(entry->name, sizeof entry->name, "%s", active->volume_label->c_str());
    return 0;
}

const char *no_host_place(host_place) { return nullptr; }
char path_list_separator() { return ';'; }
const char *default_path() { return "c:/bin;c:/usr/bin"; }

services make_table() {
    // Starting from a copy of the host's table keeps the host's answer for each entry not replaced
    // below.
    services table = host_services();
    table.command_tail = command_tail;
    table.environment_block = environment_block;
    table.argument_area_size = argument_area_size;
    table.process_identifier = process_identifier;
    table.allocate = allocate;
    table.release = release;
    table.far_address = far_address;
    table.load_and_execute = load_and_execute;
    table.child_return_code = child_return_code;
    // One program at a time, as on DOS: pipes are temporary files, and a
    // command line needs SHELL or COMSPEC.
    table.start_piped = nullptr;
    table.wait_child = nullptr;
    table.fail_writes_after_reader_ends = nullptr;
    table.default_shell = nullptr;
    table.terminate = terminate;
    table.install_critical_error_policy = install_critical_error_policy;
    table.extended_error = extended_error;
    table.write = write;
    table.read_clock = read_clock;
    table.machine_name = machine_name;
    table.find_first = find_first;
    table.host_place_path = no_host_place;
    table.path_list_separator = path_list_separator;
    table.default_path = default_path;
    return table;
}

const services &simulated_services() {
    static const services table = make_table();
    return table;
}

void free_blocks() {
    for (void *block : blocks)
        std::free(block);
    blocks.clear();
}

} // namespace

std::string dos_command_tail(std::string_view text, bool marker) {
    // The length byte counts the text alone: "/x" gives 2, '/', 'x', CR, NUL.
    std::string tail(1, static_cast<char>(text.size()));
    tail += text;
    tail += '\r';
    tail += marker ? '\n' : '\0';
    return tail;
}

std::string dos_environment_block(const std::vector<std::string> &strings, std::string_view program_path,
                                  unsigned count) {
    std::string block;
    for (const std::string &text : strings) {
        block += text;
        block += '\0';
    }
    // This NUL after the last string's own ends the list. The count follows low byte first, so
    // "A=1" with count 1 gives A=1, NUL, NUL, 1, 0, then the path.
    block += '\0';
    block += static_cast<char>(count & 0xFF);
    block += static_cast<char>(count >> 8);
    block += program_path;
    block += '\0';
    return block;
}

simulated_image::simulated_image(simulated_process &process) {
    active = &process;
    use_image(&simulated_services());
}

simulated_image::~simulated_image() {
    // The host's table returns first, so that no call can reach the simulated functions once the
    // blocks and `active` are gone.
    use_image(&host_services());
    free_blocks();
    active = nullptr;
}

int run_simulated(simulated_process &process, int (*program)(int argc, char **argv)) {
    simulated_image image(process);
    try {
        rt::_main(program);
    } catch (const simulated_exit &end) {
        return end.status;
    }
}

void *simulated_block(uint32_t far_address) {
    // Undoes far_address: 0x10020000 gives number 2. A segment below 0x1000 wraps to a huge
    // number, which the size test below turns into null.
    std::size_t number = (far_address >> 16) - 0x1000;
    return number < blocks.size() && (far_address & 0xFFFF) == 0 ? blocks[number] : nullptr;
}

} // namespace rt::dos
