// Reply addresses on arbitrary header text: the input is a sender, a NUL,
// then the text of a To: field (an Internet address list or blank-separated
// words).  Every address is rewritten relative to the
// sender and converted to the internet form; the folded header must hold
// every address once, in order, with no empty line (which would end a
// header) and no line but the first without the label's indent; an address
// that is safe to take from a header must never select a command or a file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "mail/address_list.h"
#include "mail/delivery.h"
#include "mail/header_addresses.h"
#include "mail/reply_addresses.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void check_folded(const mail::address_list &list, const std::string &text) {
    if (list.empty()) {
        check(text.empty());
        return;
    }
    check(text.compare(0, 4, "To: ") == 0 && text.back() == '\n');
    std::string words;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        check(line.size() > 4);
        check(first ? line.compare(0, 4, "To: ") == 0 : line.compare(0, 4, "    ") == 0);
        words += line.substr(4) + " ";
        first = false;
        at = end + 1;
    }
    std::string expected;
    for (const mail::address &entry : list)
        expected += entry.text + " ";
    check(words == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view input(reinterpret_cast<const char *>(data), size);
    std::size_t split = input.find('\0');
    // The sender is a word of a "From " line: it holds no blank or newline.
    std::string_view sender = input.substr(0, std::min(split, input.find_first_of(" \t\n")));
    std::string_view header = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    mail::address_list list;
    for (const std::string &word : mail::header_addresses(header)) {
        check(!word.empty() && word.find_first_of(" \t\n") == std::string::npos);
        std::string relative = mail::reply_address(word, sender);
        check(relative.size() <= 199 || relative == word);
        std::string converted = mail::internet_address(relative, true);
        check(converted.size() <= 49 || converted == relative);
        if (mail::header_address_is_safe(converted)) {
            mail::delivery_target target = mail::choose_target(converted);
            check(target != mail::delivery_target::command);
            check(target != mail::delivery_target::mailbox || converted.find_first_of(":/\\") == std::string::npos);
        }
        list.push_back(mail::address{converted, mail::address_origin::header});
    }
    check_folded(list, mail::format_address_list(list, "To: "));
    std::string commas = mail::format_address_list(list, "To: ", mail::list_form::commas);
    check(list.empty() || (commas.find("\n\n") == std::string::npos && commas.back() == '\n'));
    return 0;
}
