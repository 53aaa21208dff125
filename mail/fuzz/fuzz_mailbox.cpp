// Fuzzes the mailbox reader: any bytes as a mailbox file.  The table must
// account for every byte, and every message must copy out with its status.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "mail/mailbox.h"
#include "mail/mailbox_state.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/variables.h"

namespace {

const std::string &box_path() {
    static const std::string path = "/tmp/mail-fuzz-box-" + std::to_string(::getpid());
    return path;
}

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        mail::create_variables();
        mail::program.update = false;   // quitting never writes the fuzzed file
        return true;
    }();
    (void)ready;
    std::FILE *out = std::fopen(box_path().c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    unsigned count = mail::read_mailbox(box_path().c_str());
    unsigned long total = static_cast<unsigned long>(mail::loaded_facts().preamble_size);
    std::FILE *copy = std::tmpfile();
    for (unsigned n = 1; n <= count; ++n) {
        const mail::message_record &m = *mail::message_at(n);
        check(m.lines >= 1 && m.header_end <= m.lines && m.size >= 5);
        total += m.size;
        check(copy == nullptr || mail::copy_with_status(m, copy));
    }
    check(total == size);
    check(mail::current_message() <= count);
    if (copy != nullptr)
        std::fclose(copy);
    mail::quit_mailbox();
    std::remove(box_path().c_str());
    return 0;
}
