// Delivery of a composed message to one recipient.
#include "mail/delivery.h"

#include <cstdio>
#include <string>

#include "mail/mailbox_append.h"
#include "mail/mailbox.h"
#include "mail/message_text.h"
#include "mail/shell_word.h"
#include "mail/uucp_spool.h"
#include "mail/variables.h"
#include "runtime/host_places.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

// Writes the text into a stream opened to a command; pclose runs it.  The
// command's return code counts only where `checked` (the mail transport
// says so when it did not take the message; the user's own commands are
// not judged by it).
int deliver_to_command(const std::string &command, const std::string &text, const char *open_report,
                       bool checked = false) {
    std::fflush(stdout);
    std::FILE *stream = rt::popen(command.c_str(), "w");
    if (stream == nullptr) {
        rt::perrorf(open_report, command.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    int result = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        rt::perrorf("writing mailbox \"%s\"", command.c_str());
        result = 1;
    }
    int code = 0;
    rt::pclose(stream, &code);
    if (checked && result == 0 && code != 0) {
        std::fprintf(stderr, "%s: \"%s\" did not take the message (status %d)\n", rt::program_name, command.c_str(),
                     code);
        result = 1;
    }
    return result;
}

// The host's mail transport, where mail works on the host's own places
// (ROOTDIR unset) and the host has one; else null.
const char *host_transport() {
    return rt::root_directory_set() ? nullptr : rt::host_place_path(rt::dos::host_place::mail_transport);
}

int deliver_to_file(const std::string &path, const std::string &text, const char *open_report) {
    locked_append out;
    int begun = begin_append(path.c_str(), out);
    if (begun != 0) {
        if (begun == -1)
            rt::perrorf(open_report, path.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), out.stream);
    if (finish_append(out) != 0) {
        rt::perrorf("writing mailbox \"%s\"", path.c_str());
        return 1;
    }
    return 0;
}

int deliver_to_spool(std::string_view address, std::string_view body) {
    std::optional<spool_files> files = uucp_spool(address);
    return files && write_spool_data(*files, delivered_text(body, message_route::remote)) ? 0 : 1;
}

void report_unsafe(std::string_view address) {
    std::fprintf(stderr, "%s: \"%.*s\" comes from a message header and would name a command, a file or an option; not delivered\n",
                 rt::program_name, static_cast<int>(address.size()), address.data());
}

// The files kept beside a user's mailbox: its lock and its rewrite journal.
// A local name ending so would append to one of them, not to a mailbox.
bool names_mailbox_companion(std::string_view address) {
    return address.ends_with(".lock") || address.ends_with(".rewrite");
}

// The remote side runs the UUCP execute file's command line, which holds
// the address as it stands: characters a shell gives a meaning to could
// make it run something else.
bool holds_shell_characters(std::string_view address) {
    return address.find_first_of(";&|`$()<>'\"\\ \t\n*?[]{}~#") != std::string_view::npos;
}

// An option word for the delivery command or UUCP.
bool starts_option_word(std::string_view address) { return !address.empty() && address[0] == '-'; }

} // namespace

delivery_target choose_target(std::string_view address) {
    if (!address.empty() && address[0] == '|')
        return delivery_target::command;
    if (string_is_set(VAR_SENDMAIL))
        return delivery_target::sendmail;
    if (!names_file(address) && host_transport() != nullptr)
        return delivery_target::transport;
    if (address.find_first_of("!@%") != std::string_view::npos)
        return delivery_target::uucp;
    return delivery_target::mailbox;
}

bool header_address_is_safe(std::string_view address) {
    switch (choose_target(address)) {
    case delivery_target::command:
        return false;
    case delivery_target::mailbox:
        return !names_file(address) && !names_mailbox_companion(address);
    case delivery_target::uucp:
        return !holds_shell_characters(address) && !starts_option_word(address);
    default:
        return !starts_option_word(address);
    }
}

int deliver(const address &recipient, std::string_view body) {
    std::string_view text = recipient.text;
    if (recipient.origin == address_origin::header && !header_address_is_safe(text)) {
        report_unsafe(text);
        return 1;
    }
    switch (choose_target(text)) {
    case delivery_target::command:
        return deliver_to_command(std::string(text.substr(1)), delivered_text(body, message_route::local),
                                  "mail to command \"%s\"");
    case delivery_target::sendmail:
        return deliver_to_command(std::string(string_value(VAR_SENDMAIL)) + " " + shell_word(text),
                                  delivered_text(body, message_route::local), "mail to sendmail \"%s\"");
    case delivery_target::transport:
        return deliver_to_command(std::string(host_transport()) + " -i -- " + shell_word(text), internet_text(body),
                                  "mail to sendmail \"%s\"", true);
    case delivery_target::uucp:
        return deliver_to_spool(text, body);
    default:
        return deliver_to_file(std::string(system_mailbox(std::string(text).c_str())), delivered_text(body, message_route::local),
                               "%s");
    }
}

int deliver_record(const char *path, std::string_view body) {
    return deliver_to_file(path, delivered_text(body, message_route::local), "record mail in `%s'");
}

} // namespace mail
