// Fuzzes the display and the edit's re-reading with any bytes: as a mailbox,
// every message shown with every header line is exactly its stored bytes
// (what edit compares against), a limited display stays within its limit
// (decoded too, for a MIME message),
// the header lines and page never fail; as an editor's text, the message
// taken back accounts for exactly the bytes it appended.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "mail/aliases.h"
#include "mail/edited_text.h"
#include "mail/header_summary.h"
#include "mail/mailbox.h"
#include "mail/message_display.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/variables.h"

namespace {

const std::string &box_path() {
    static const std::string path = "/tmp/mail-fuzz-display-" + std::to_string(::getpid());
    return path;
}

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::string contents(std::FILE *file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

unsigned long count_lines(const std::string &text) {
    unsigned long lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

void prepare() {
    mail::create_variables();
    mail::program.update = false;   // quitting never writes the fuzzed file
    char received[] = "received", x[] = "x";
    char *names[] = {received, x, nullptr};
    mail::add_names(mail::name_list::ignored, names);
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
}

void check_message(unsigned n, const std::string &data) {
    const mail::message_record &m = *mail::message_at(n);
    std::FILE *out = std::tmpfile();
    if (out == nullptr)
        return;
    mail::show_message(n, out, 0, mail::SHOW_ALL_HEADERS | mail::SHOW_NO_NUMBER);
    check(contents(out) == data.substr(static_cast<std::size_t>(m.offset), m.size));
    std::fclose(out);
    out = std::tmpfile();
    if (out == nullptr)
        return;
    unsigned long limit = m.lines / 2 + 1;
    mail::show_message(n, out, limit, mail::SHOW_TAB_INDENT);
    check(count_lines(contents(out)) <= limit + 1);
    std::fclose(out);
    // Decoded (a message with MIME-Version), within the limit too.
    out = std::tmpfile();
    if (out == nullptr)
        return;
    mail::show_message(n, out, limit, mail::SHOW_DECODED | mail::SHOW_NO_NUMBER);
    check(count_lines(contents(out)) <= limit);
    std::fclose(out);
    mail::header_line(n);
}

void check_edit(const std::string &text) {
    std::FILE *edited = std::tmpfile();
    if (edited == nullptr)
        return;
    mail::message_record m;
    check(mail::take_edited_text(m, text, edited));
    std::fseek(edited, 0, SEEK_END);
    check(m.size == static_cast<unsigned long>(std::ftell(edited)) && m.offset == 0);
    check(m.header_end <= m.lines && (m.size == 0) == (m.lines == 0));
    // What it appended is one message: only its first line begins "From ".
    std::string appended = contents(edited);
    check(appended.rfind("From ", 0) == (m.lines ? 0 : std::string::npos) &&
          appended.find("\nFrom ") == std::string::npos);
    std::free(m.sender);
    std::fclose(edited);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    static bool ready = (prepare(), true);
    (void)ready;
    std::string data(reinterpret_cast<const char *>(bytes), size);
    std::FILE *out = std::fopen(box_path().c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data.data(), 1, data.size(), out);
    std::fclose(out);
    unsigned count = mail::read_mailbox(box_path().c_str());
    for (unsigned n = 1; n <= count; ++n)
        check_message(n, data);
    mail::header_page();
    check_edit(data);
    mail::quit_mailbox();
    std::remove(box_path().c_str());
    return 0;
}
