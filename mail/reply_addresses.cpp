/*
 * Both functions are pure string rewriting that falls back to the input address when the result
 * would exceed a length limit.
 */
#include "mail/reply_addresses.h"

namespace mail {

std::string reply_address(std::string_view word, std::string_view sender) {
    constexpr std::size_t LONGEST_RESULT = 199;
    std::string result(word);
    if (word.find_first_of("@!") != std::string_view::npos)
        return result;
    // The '@' test comes first, so it decides for a sender holding both marks. For ann, joe@x
    // gives ann@x and a!b!joe gives a!b!ann.
    if (std::size_t at = sender.find('@'); at != std::string_view::npos)
        result = std::string(word) + std::string(sender.substr(at));
    else if (std::size_t bang = sender.rfind('!'); bang != std::string_view::npos)
        result = std::string(sender.substr(0, bang + 1)) + std::string(word);
    return result.size() <= LONGEST_RESULT ? result : std::string(word);
}

std::string internet_address(std::string_view address, bool converting) {
    constexpr std::size_t LONGEST_RESULT = 49;
    std::size_t last = address.rfind('!');
    if (!converting || address.find('@') != std::string_view::npos || last == std::string_view::npos)
        return std::string(address);
    std::size_t before = last == 0 ? std::string_view::npos : address.rfind('!', last - 1);
    std::size_t host_start = before == std::string_view::npos ? 0 : before + 1;
    std::string result = std::string(address.substr(last + 1)) + "@" +
                         std::string(address.substr(host_start, last - host_start)) + ".UUCP";
    return result.size() <= LONGEST_RESULT ? result : std::string(address);
}

} // namespace mail
