// Fuzzes the interpreter's command-line parsing: each input line goes
// through the abbreviation rule and, for commands with message lists, the
// message-list parser, over a loaded three-message mailbox.  Commands that
// only touch the interpreter's own state (set, unset, echo, alias, lists,
// conditionals) run for real; the others are parsed but not run, so no
// program is started and no file outside the fixture is touched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/interpreter.h"
#include "mail/mailbox.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/variables.h"

namespace {

bool runs_for_real(mail::command_handler handler) {
    for (mail::command_handler allowed : {mail::cmd_set, mail::cmd_unset, mail::cmd_echo, mail::cmd_alternates,
                                          mail::cmd_ignore, mail::cmd_if, mail::cmd_else, mail::cmd_endif})
        if (handler == allowed)
            return true;
    return false;
}

void load_fixture() {
    mail::create_variables();
    mail::program.update = false;
    std::string path = "/tmp/mail-fuzz-commands-" + std::to_string(::getpid());
    std::FILE *out = std::fopen(path.c_str(), "wb");
    std::fputs("From alice Mon Dec 21 10:00:00 2026\nSubject: lunch\n\nbody\n"
               "From bob Mon Dec 21 11:00:00 2026\nStatus: O\nSubject: Re: lunch\n\nbody\n"
               "From carol Mon Dec 21 12:00:00 2026\nStatus: RO\n\nbody\n",
               out);
    std::fclose(out);
    mail::read_mailbox(path.c_str());
    mail::set_mailbox_loaded();
    std::remove(path.c_str());
    std::freopen("/dev/null", "w", stdout);
}

void parse_line(const std::string &line) {
    if (line.empty() || line[0] == '!' || line[0] == '#')
        return;
    mail::begin_command_line(line.c_str());
    const char *word = mail::next_word();
    if (word == nullptr || std::strchr("$*+-./123456789:^", word[0]) != nullptr) {
        mail::select_element(word ? word : "+", false);
        mail::clear_marks();
        return;
    }
    const mail::command_entry *entry = mail::find_command(word);
    if (entry == nullptr)
        return;
    if (runs_for_real(entry->handler)) {
        mail::run_command(line.c_str(), true);
    } else if (entry->flags & (mail::CMD_MESSAGE_LIST | mail::CMD_LIST_AND_WORD)) {
        mail::parse_message_list(entry->flags);
        mail::clear_marks();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (load_fixture(), true);
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start < text.size() && lines < 64; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        parse_line(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return 0;
}
