// savepart: one part of a MIME message saved to a file, its transfer
// encoding undone (the bytes as they were attached).  A part that is a
// message (message/rfc822) is appended to a mailbox as a message of its
// own, under the mailbox lock as save does; any other part goes to a new
// file only, so no existing file is ever overwritten.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/login_name.h"
#include "mail/mailbox.h"
#include "mail/mailbox_append.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/mime/message_parts.h"
#include "mail/mime/message_view.h"
#include "mail/mime_display.h"
#include "mail/sender_identity.h"
#include "mail/terminal_text.h"
#include "runtime/file_locks.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

struct part_request {
    unsigned message = 0;
    unsigned part = 0;
    std::string file;
};

int usage() {
    std::fputs("Usage: savepart [message] part file\n", stdout);
    return RESULT_ERROR;
}

// [message] part file: the message is a message list whose first message is
// taken (the current message when none is given).
int read_request(part_request &request) {
    std::vector<std::string> words;
    for (char **word = remaining_words(); *word != nullptr; ++word)
        words.emplace_back(*word);
    if (words.size() < 2)
        return usage();
    char *end = nullptr;
    unsigned long part = std::strtoul(words[words.size() - 2].c_str(), &end, 10);
    if (*end != '\0' || part == 0 || part > 0xFFFFFFFFul)
        return usage();
    request.part = static_cast<unsigned>(part);
    request.file = words.back();
    request.message = current_message();
    if (words.size() > 2) {
        std::string list;
        for (std::size_t i = 0; i + 2 < words.size(); ++i)
            list += words[i] + " ";
        begin_command_line(list.c_str());
        int parsed = parse_message_list(CMD_MESSAGE_LIST);
        request.message = first_selected();
        clear_marks();
        if (parsed != RESULT_DONE)
            return RESULT_ERROR;
    }
    if (message_at(request.message) == nullptr) {
        std::fputs("No applicable message\n", stdout);
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

unsigned long count_lines(const std::string &bytes) {
    unsigned long lines = 0;
    for (char c : bytes)
        lines += c == '\n';
    return lines;
}

void report(const part_request &request, const char *word, const std::string &bytes) {
    std::printf("\"%s\" [%s] %lu/%zu\n", request.file.c_str(), word, count_lines(bytes), bytes.size());
}

// The embedded message after a "From " line of its own, its lines that
// begin "From " escaped, ending with an empty line.
std::string as_mailbox_message(const std::string &message) {
    std::string text = "From " + std::string(login_name()) + " " + sending_date() + "\n";
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = message.find('\n', at);
        end = end == std::string::npos ? message.size() : end + 1;
        if (message.compare(at, 5, "From ") == 0)
            text += '>';
        text.append(message, at, end - at);
        at = end;
    }
    if (!text.ends_with("\n"))
        text += '\n';
    return text + "\n";
}

int append_message(const part_request &request, const std::string &path, const std::string &message) {
    locked_append out;
    int begun = begin_append(path.c_str(), out);
    if (begun != 0) {
        if (begun == -1)
            rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    const char *word = out.start_size > 0 ? "Appended" : "New file";
    std::string text = as_mailbox_message(message);
    std::fwrite(text.data(), 1, text.size(), out.stream);
    if (finish_append(out) != 0) {
        rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    report(request, word, message);
    return RESULT_DONE;
}

int write_new_file(const part_request &request, const std::string &path, const std::string &bytes) {
    // Made anew, owner-only, never through an existing name or link.
    int handle = rt::create_new_file(path.c_str(), false);
    if (handle < 0) {
        if (rt::error_number == rt::E_EXISTS)
            std::printf("\"%s\" exists; not overwritten\n", request.file.c_str());
        else
            rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    bool written = rt::write(handle, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    if (rt::close(handle) != 0 || !written) {
        rt::perrorf("file \"%s\"", path.c_str());
        rt::unlink(path.c_str());
        return RESULT_ERROR;
    }
    report(request, "New file", bytes);
    return RESULT_DONE;
}

} // namespace

int cmd_savepart(int) {
    part_request request;
    if (int result = read_request(request))
        return result;
    message_record &m = *message_at(request.message);
    std::string text;
    if (!read_stored_message(m, text)) {
        rt::perrorf("message %u", request.message);
        return RESULT_ERROR;
    }
    mime::message_part root = mime::read_message(text, terminal_charset());
    const mime::message_part *part = mime::find_part(root, request.part);
    if (part == nullptr) {
        std::printf("No part %u in message %u\n", request.part, request.message);
        return RESULT_ERROR;
    }
    set_current_message(request.message);
    std::string path = expand_folder_name(request.file.c_str());
    if (part->type == "message/rfc822")
        return append_message(request, path, std::string(part->body));
    bool valid;
    std::string bytes = mime::decoded_body(*part, valid);
    if (!valid)
        std::printf("Part %u: its base64 is damaged; saved as stored\n", request.part);
    return write_new_file(request, path, bytes);
}

} // namespace mail
