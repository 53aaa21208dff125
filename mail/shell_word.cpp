/*
 * Closes and reopens the quotes around each embedded single quote: it's becomes 'it'\''s'.
 */
#include "mail/shell_word.h"

namespace mail {

std::string shell_word(std::string_view text) {
    std::string word = "'";
    for (char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

} // namespace mail
