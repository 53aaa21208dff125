// Header addresses: a small tokenizer for Internet address lists (words,
// quoted strings, the specials , : ; < > @, blanks; comments count as
// blanks) and the walk that takes each address's bare form.
#include "mail/header_addresses.h"

#include "mail/address_list.h"

namespace mail {

namespace {

enum class kind { word, quoted, special, blank };

struct token {
    kind type;
    std::string text;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_special(char c) { return c == ',' || c == ':' || c == ';' || c == '<' || c == '>' || c == '@'; }
bool ends_word(char c) { return is_blank(c) || is_special(c) || c == '(' || c == '"'; }

// The position after a quoted string or a domain literal that begins at
// `at`, a backslash taking the next character with it; the end of the text
// when it is not closed.
std::size_t after_quoted(std::string_view text, std::size_t at, char close) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == close)
            return at + 1;
    }
    return text.size();
}

// The position after a comment (comments nest) that begins at `at`.
std::size_t after_comment(std::string_view text, std::size_t at) {
    unsigned depth = 0;
    for (; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '(')
            ++depth;
        else if (text[at] == ')' && --depth == 0)
            return at + 1;
    }
    return text.size();
}

std::vector<token> tokens_of(std::string_view text) {
    std::vector<token> tokens;
    auto blank = [&tokens] {
        if (!tokens.empty() && tokens.back().type != kind::blank)
            tokens.push_back({kind::blank, " "});
    };
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        std::size_t start = at;
        if (is_blank(c)) {
            blank();
            ++at;
        } else if (c == '(') {
            blank();
            at = after_comment(text, at);
        } else if (c == '"') {
            at = after_quoted(text, at, '"');
            tokens.push_back({kind::quoted, std::string(text.substr(start, at - start))});
        } else if (is_special(c)) {
            tokens.push_back({kind::special, std::string(1, c)});
            ++at;
        } else {
            while (at < text.size() && !ends_word(text[at]))
                at = text[at] == '[' ? after_quoted(text, at, ']') : at + 1;
            tokens.push_back({kind::word, std::string(text.substr(start, at - start))});
        }
    }
    return tokens;
}

bool is(const token &t, char special) { return t.type == kind::special && t.text[0] == special; }

// An angle address: its tokens run together, without a source route
// ("<@relay:bob@x>" is bob@x).
std::string angle_address(const std::vector<token> &tokens) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (is(tokens[i], ':'))
            from = i + 1;
    std::string text;
    for (std::size_t i = from; i < tokens.size(); ++i)
        if (tokens[i].type != kind::blank)
            text += tokens[i].text;
    return text;
}

// The words of an address without angle brackets: tokens that touch form
// one word, and so do the words on both sides of an '@' ("bob @ x").
std::vector<std::string> words_of(const std::vector<token> &tokens) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type != kind::blank) {
            word += tokens[i].text;
            continue;
        }
        bool beside_at = (i + 1 < tokens.size() && is(tokens[i + 1], '@')) || (i > 0 && is(tokens[i - 1], '@'));
        if (!beside_at && !word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool is_quoted_phrase(const std::string &word) { return word.size() >= 2 && word.front() == '"' && word.back() == '"'; }

// The addresses of one element of the list.  Without angle brackets: the
// words with '@' when there are any, else every word that is not a quoted
// display name (old-style names separated by blanks stay names).
void take_address(const std::vector<token> &outside, const std::vector<token> *inside, std::vector<std::string> &to) {
    std::vector<std::string> found;
    if (inside != nullptr) {
        found.push_back(angle_address(*inside));
    } else {
        std::vector<std::string> words = words_of(outside);
        bool with_at = false;
        for (const std::string &word : words)
            with_at = with_at || word.find('@') != std::string::npos;
        for (std::string &word : words)
            if (with_at ? word.find('@') != std::string::npos : !is_quoted_phrase(word))
                found.push_back(std::move(word));
    }
    for (std::string &address : found) {
        bool has_blank = false;
        for (char c : address)
            has_blank = has_blank || is_blank(c);
        if (!address.empty() && !has_blank)
            to.push_back(std::move(address));
    }
}

std::vector<std::string> internet_addresses(std::string_view field) {
    std::vector<std::string> addresses;
    std::vector<token> outside, inside;
    bool in_angle = false, had_angle = false;
    auto finish = [&] {
        take_address(outside, had_angle ? &inside : nullptr, addresses);
        outside.clear();
        inside.clear();
        had_angle = false;
    };
    for (token &t : tokens_of(field)) {
        if (in_angle) {
            if (is(t, '>'))
                in_angle = false;
            else
                inside.push_back(std::move(t));
        } else if (is(t, '<')) {
            in_angle = had_angle = true;
            inside.clear();
        } else if (is(t, ',') || is(t, ';')) {
            finish();
        } else if (is(t, ':')) {
            outside.clear();    // a group's name: its members follow
        } else if (!is(t, '>')) {
            outside.push_back(std::move(t));
        }
    }
    finish();
    return addresses;
}

} // namespace

bool is_internet_list(std::string_view field) { return field.find_first_of(",<\"(") != std::string_view::npos; }

std::vector<std::string> header_addresses(std::string_view field) {
    return is_internet_list(field) ? internet_addresses(field) : blank_separated_words(field);
}

} // namespace mail
