// Message lists: parsing the words of a command into selection marks.
#include "mail/message_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/message_table.h"

namespace mail {

namespace {

// Turns the words after a command into MESSAGE_SELECTED marks in the message table.
// parse_message_list copies the words, splits off a final argument when the flags ask for one and
// passes the rest in order to select_element, which picks a selector by the first character. Marks
// add up over the words, and those already set stay when a later word fails, until clear_marks
// removes them. A '+' or '-' also moves the current message, which later words then start from.
std::vector<char *> list_words{nullptr};
const char *argument = nullptr;

// The number must be in the table, since the record is used without a null check; callers test it
// first.
void mark(unsigned number) { message_at(number)->flags |= MESSAGE_SELECTED; }

bool usable(unsigned number, bool include_deleted) {
    const message_record *m = message_at(number);
    return m != nullptr && (include_deleted || !is_deleted(*m));
}

int no_applicable(const char *text) {
    std::printf("No applicable messages from \"%s\"\n", text);
    return RESULT_ERROR;
}

int extra_arguments(const char *word) {
    std::printf("Extra arguments after \"%s\" command\n", word);
    return RESULT_ERROR;
}

// Marks every usable message that `matches`; 0, or the no-applicable error.
template <typename Predicate>
int mark_matching(const char *word, bool include_deleted, Predicate matches) {
    bool any = false;
    for (unsigned n = 1; n <= message_count(); ++n)
        if (usable(n, include_deleted) && matches(*message_at(n))) {
            mark(n);
            any = true;
        }
    return any ? RESULT_DONE : no_applicable(word);
}

int select_range(const char *word, bool include_deleted) {
    char *end;
    unsigned long first = std::strtoul(word, &end, 10);
    // A single number is a range of one: "7" gives first and last 7, "3-5" gives 3 and 5. In "3-"
    // no digit follows, so end stays on the '-' and the word is refused below.
    unsigned long last = first;
    if (*end == '-' && std::isdigit(static_cast<unsigned char>(end[1])))
        last = std::strtoul(end + 1, &end, 10);
    if (*end != '\0')
        return extra_arguments(word);
    // Compared as unsigned long, before the casts below narrow the numbers. An overflowing number
    // becomes the largest unsigned long and is refused here too.
    if (first > last || last > message_count()) {
        std::printf("Message number \"%s\" out of range\n", word);
        return RESULT_ERROR;
    }
    bool any = false;
    for (unsigned long n = first; n <= last; ++n)
        if (usable(static_cast<unsigned>(n), include_deleted)) {
            mark(static_cast<unsigned>(n));
            any = true;
        }
    // Deleted messages inside the range are skipped quietly; it is an error only when nothing in
    // the range could be marked.
    return any ? RESULT_DONE : no_applicable(word);
}

// The next (step 1) or previous (step -1) usable message from the current one.
unsigned step_from_current(int step, bool include_deleted) {
    // Signed, so that stepping back from message 1 gives 0 and ends the loop instead of wrapping.
    // With current 3 of 5 and message 4 deleted, step 1 tries 4, then returns 5.
    long n = static_cast<long>(current_message()) + step;
    while (n >= 1 && n <= static_cast<long>(message_count()) && !usable(static_cast<unsigned>(n), include_deleted))
        n += step;
    return (n >= 1 && n <= static_cast<long>(message_count())) ? static_cast<unsigned>(n) : 0;
}

int select_step(const char *word, bool include_deleted) {
    if (word[1] != '\0')
        return extra_arguments(word);
    int step = word[0] == '+' ? 1 : -1;
    unsigned n = step_from_current(step, include_deleted);
    if (n == 0) {
        std::fputs(step > 0 ? "At EOF\n" : "At start of file\n", stdout);
        return RESULT_ERROR;
    }
    // Moving the current message makes steps add up: from message 2, with none deleted, "+ +"
    // marks 3 and then 4.
    set_current_message(n);
    mark(n);
    return RESULT_DONE;
}

// '^' and '$': the first or last message that is not deleted.
int select_end(const char *word, bool last) {
    unsigned count = message_count();
    for (unsigned i = 0; i < count; ++i) {
        // With 5 messages, '$' tries 5, 4, 3 and so on, and '^' tries 1, 2, 3.
        unsigned n = last ? count - i : i + 1;
        if (!is_deleted(*message_at(n))) {
            mark(n);
            return RESULT_DONE;
        }
    }
    return no_applicable(word);
}

bool contains_ignoring_case(const char *text, const char *part) {
    std::size_t length = std::strlen(part);
    // Tries the part at each position of the text. An empty part would match any text that is not
    // empty, so select_element refuses a bare "/" beforehand.
    for (; *text; ++text)
        if (strncasecmp(text, part, length) == 0)
            return true;
    return false;
}

int select_state(const char *word) {
    bool (*test)(const message_record &) = nullptr;
    switch (word[1]) {
    case 'd': test = [](const message_record &m) { return is_deleted(m); }; break;
    case 'n': test = [](const message_record &m) { return state_of(m) == STATE_NEW; }; break;
    // Tests one bit instead of one value, so 'o' takes in every state whose lowest bit is clear.
    case 'o': test = [](const message_record &m) { return (state_of(m) & 1) == 0; }; break;
    case 'r': test = [](const message_record &m) { return state_of(m) == STATE_READ; }; break;
    case 'u': test = [](const message_record &m) { return state_of(m) == STATE_UNREAD; }; break;
    default: std::printf("bad character in \"%s\"\n", word); return RESULT_ERROR;
    }
    // Deleted messages are let in whatever the command allows, because ':d' could otherwise match
    // nothing; the other letters reach them as well.
    return mark_matching(word, true, test);
}

} // namespace

int select_element(const char *word, bool include_deleted) {
    char first = word[0];
    if (first >= '1' && first <= '9')
        return select_range(word, include_deleted);
    switch (first) {
    case '*':
        if (word[1] != '\0')
            return extra_arguments(word);
        return mark_matching(word, include_deleted, [](const message_record &) { return true; });
    case '.':
        if (word[1] != '\0')
            return extra_arguments(word);
        if (message_at(current_message()) == nullptr)
            return no_applicable(word);
        mark(current_message());
        return RESULT_DONE;
    case '+':
    case '-': return select_step(word, include_deleted);
    case '^':
    case '$': return select_end(word, first == '$');
    case '/':
        if (word[1] == '\0')
            return no_applicable(word + 1);
        return mark_matching(word + 1, include_deleted,
                             [&](const message_record &m) { return contains_ignoring_case(m.subject, word + 1); });
    case ':': return select_state(word);
    }
    for (unsigned n = 1; n <= message_count(); ++n) {
        const message_record &m = *message_at(n);
        if (usable(n, include_deleted) && m.sender != nullptr && std::strcmp(m.sender, word) == 0)
            mark(n);
    }
    return RESULT_DONE;
}

int parse_message_list(int flags) {
    char **words = remaining_words();
    // The + 1 also copies the slot after the last word, which is why elements below is the size
    // less one.
    list_words.assign(words, words + count_words(words) + 1);
    argument = nullptr;
    bool include_deleted = flags & CMD_INCLUDE_DELETED;
    std::size_t elements = list_words.size() - 1;
    if (flags & CMD_LIST_AND_WORD) {
        // For the words "3 file" the argument is "file" and one element, "3", is left. For "file"
        // alone no element is left, and the current message is marked instead.
        if (elements >= 1)
            argument = list_words[--elements];
        if (elements == 0) {
            if (message_at(current_message()) != nullptr)
                mark(current_message());
            return RESULT_DONE;
        }
    } else if (elements == 0) {
        if (message_at(current_message()) != nullptr)
            mark(current_message());
        return RESULT_DONE;
    }
    for (std::size_t i = 0; i < elements; ++i)
        if (select_element(list_words[i], include_deleted) != RESULT_DONE)
            return RESULT_ERROR;
    return RESULT_DONE;
}

void clear_marks() {
    for (unsigned n = 1; n <= message_count(); ++n)
        message_at(n)->flags &= static_cast<uint16_t>(~MESSAGE_SELECTED);
}

const char *command_argument() { return argument; }

unsigned first_selected() {
    for (unsigned n = 1; n <= message_count(); ++n)
        if (is_selected(*message_at(n)))
            return n;
    return 0;
}

} // namespace mail
