/*
 * Turns HTML into terminal text in one pass, without building a document tree. text() looks at the
 * byte at at_ and hands it to tag(), entity() or character(), and at_ must move forward on each
 * path or the loop would not end. Output gathers in out_ through write() and new_line(), which
 * together decide on spaces and line breaks. White space is not written when it is met but
 * remembered in pending_space_, so that a following line break can cancel it. pre_ and link_ carry
 * state from an opening tag to its closing tag.
 */
#include "mail/mime/html_text.h"
#include "mail/mime/ascii_text.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace mail::mime {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

struct named_entity {
    const char *name;
    unsigned long code_point;
};

// Names are matched with letter case, since "auml" and "Auml" are different characters.
const named_entity entities[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},      {"trade", 0x2122},  {"euro", 0x20AC},
    {"pound", 0xA3},   {"yen", 0xA5},      {"cent", 0xA2},     {"sect", 0xA7},     {"deg", 0xB0},
    {"middot", 0xB7},  {"laquo", 0xAB},    {"raquo", 0xBB},    {"times", 0xD7},    {"divide", 0xF7},
    {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"hellip", 0x2026}, {"bull", 0x2022},
    {"auml", 0xE4},    {"ouml", 0xF6},     {"uuml", 0xFC},     {"Auml", 0xC4},     {"Ouml", 0xD6},
    {"Uuml", 0xDC},    {"szlig", 0xDF},    {"eacute", 0xE9},   {"egrave", 0xE8},   {"agrave", 0xE0},
    {"aacute", 0xE1},  {"ccedil", 0xE7},   {"Eacute", 0xC9},   {"oacute", 0xF3},   {"iacute", 0xED},
    {"uacute", 0xFA},  {"ntilde", 0xF1},   {"ecirc", 0xEA},    {"zwnj", 0x200C},   {"zwj", 0x200D},
    {"shy", 0xAD},     {"iexcl", 0xA1},    {"iquest", 0xBF},   {"para", 0xB6},     {"plusmn", 0xB1},
};

// The tags that begin and end a paragraph (an empty line around it), and
// those that begin and end a line.
const char *const paragraph_tags[] = {"p", "ul", "ol", "table", "h1", "h2", "h3", "h4", "h5", "h6",
                                      "blockquote", "pre", "dl", "hr"};
const char *const block_tags[] = {"div", "tr", "li", "dt", "dd", "section", "article", "header",
                                  "footer", "title", "center", "form", "address", "caption"};

// Elements whose content is not text to read.
const char *const hidden_elements[] = {"script", "style", "head", "template"};

bool is_one_of(const std::string &name, const char *const *names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (name == names[i])
            return true;
    return false;
}

class html_reader {
public:
    // Only a view is kept, so the HTML must outlive the reader. text() uses up the input and
    // serves for one call.
    explicit html_reader(std::string_view html) : html_(html) {}

    std::string text() {
        while (at_ < html_.size()) {
            char c = html_[at_];
            if (c == '<')
                tag();
            else if (c == '&')
                entity();
            else {
                character(c);
                ++at_;
            }
        }
        // Trailing line ends are cut and one is put back, so text ends with a single '\n', while a
        // document without any text gives an empty string.
        while (!out_.empty() && out_.back() == '\n')
            out_.pop_back();
        if (!out_.empty())
            out_ += '\n';
        return out_;
    }

private:
    void character(char c) {
        // Outside pre a run of white space only sets the flag, and the next write() turns it into
        // one space: "a \n b" becomes "a b".
        if (pre_ == 0 && is_space(c)) {
            pending_space_ = true;
            return;
        }
        // Reached only inside pre, where dropping '\r' leaves "\r\n" as a plain '\n'.
        if (c == '\r')
            return;
        write(std::string_view(&c, 1));
    }

    void write(std::string_view text) {
        // The remembered space is dropped at the start of the text, at the start of a line and
        // after another space, so source indentation does not show up in the output.
        if (pending_space_ && !out_.empty() && out_.back() != '\n' && out_.back() != ' ')
            out_ += ' ';
        pending_space_ = false;
        out_.append(text);
    }

    // A new line: `empty_lines` 0 begins the next text on a line of its
    // own, 1 leaves an empty line before it; br always ends the line.
    // There is never more than one empty line in a row, nor one at the start.
    void new_line(int empty_lines, bool always = false) {
        pending_space_ = false;
        // Spaces already written, such as those from nbsp, are taken off so that the line does not
        // end in blanks and the count below sees the line ends.
        while (!out_.empty() && out_.back() == ' ')
            out_.pop_back();
        if (out_.empty())
            return;
        std::size_t ends = 0;
        while (ends < out_.size() && ends < 2 && out_[out_.size() - 1 - ends] == '\n')
            ++ends;
        // After "a", a paragraph tag wants 2 line ends and adds both, and a second paragraph tag
        // then adds nothing. After "a\n", a block tag wants 1 and adds none, while br wants 2 and
        // adds one. The limit of 2 in the loop holds even for a run of br tags.
        std::size_t wanted = always ? ends + 1 : static_cast<std::size_t>(empty_lines) + 1;
        for (; ends < wanted && ends < 2; ++ends)
            out_ += '\n';
    }

    void entity() {
        std::size_t end = at_ + 1;
        // The name takes at most 11 characters after the '&', so a stray '&' before a long word
        // costs little. The cast is needed because isalnum is undefined for negative char values.
        while (end < html_.size() && end - at_ < 12 && (std::isalnum(static_cast<unsigned char>(html_[end])) || html_[end] == '#'))
            ++end;
        std::string name(html_.substr(at_ + 1, end - at_ - 1));
        unsigned long code_point = 0;
        bool known = false;
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            char *stop = nullptr;
            if (!digits.empty()) {
                // The whole text must be digits, so "&#12z;" is not known and stays as written.
                // "&#x41;" gives the digits "41" in base 16, which is 65 or 'A'. A number too
                // large for a character is left to utf8_of, which replaces it.
                code_point = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                known = *stop == '\0';
            }
        } else {
            for (const named_entity &e : entities)
                if (name == e.name) {
                    code_point = e.code_point;
                    known = true;
                }
        }
        if (!known) {
            // Just the '&' is used up and what follows is read again as ordinary input, so "AT&T"
            // comes out whole.
            write("&");
            ++at_;
            return;
        }
        // The ';' is optional: "&lt 5" decodes as "&lt; 5" does.
        at_ = end < html_.size() && html_[end] == ';' ? end + 1 : end;
        // Decoded characters go straight to write() and are not scanned again, so "&lt;b&gt;"
        // shows as "<b>" instead of acting as a tag. A no-break space becomes a plain one but
        // skips the collapsing in character(), so two in a row stay two.
        write(code_point == 0xA0 ? std::string(" ") : utf8_of(code_point));
    }

    // The tag's name in lower case, with '/' in front for a closing tag.
    void tag() {
        // Comments are handled before find_tag_end because they may hold '>' and unpaired quotes.
        // One that is never closed takes the rest of the input.
        if (html_.compare(at_, 4, "<!--") == 0) {
            std::size_t close = html_.find("-->", at_ + 4);
            at_ = close == std::string_view::npos ? html_.size() : close + 3;
            return;
        }
        std::size_t close = find_tag_end(at_ + 1);
        std::string_view inside = html_.substr(at_ + 1, close - at_ - 1);
        at_ = close < html_.size() ? close + 1 : close;
        bool closing = !inside.empty() && inside[0] == '/';
        std::string name;
        // Stopping at '/' lets "<br/>" match "br". A name in none of the tables, such as
        // "!doctype", gives no output.
        for (std::size_t i = closing ? 1 : 0; i < inside.size() && !is_space(inside[i]) && inside[i] != '/'; ++i)
            name += ascii_lower(inside[i]);
        if (is_one_of(name, hidden_elements, std::size(hidden_elements)) && !closing) {
            // at_ already stands behind the opening tag here, which is where skip_element starts
            // its search.
            skip_element(name);
            return;
        }
        if (name == "pre")
            pre_ = closing ? (pre_ > 0 ? pre_ - 1 : 0) : pre_ + 1;
        if (name == "a" && !closing)
            link_ = attribute(inside, "href");
        if (name == "a" && closing) {
            end_link();
            return;
        }
        if (name == "br")
            new_line(0, true);
        else if (is_one_of(name, paragraph_tags, std::size(paragraph_tags)))
            new_line(1);
        else if (is_one_of(name, block_tags, std::size(block_tags)))
            new_line(0);
        if (name == "li" && !closing)
            write("* ");
        if ((name == "td" || name == "th") && closing)
            pending_space_ = true;
    }

    // A '>' inside quotes does not end the tag, as in <a title="x>y">. Without an end the result
    // is the input's size, and callers test for that before stepping over the '>'.
    std::size_t find_tag_end(std::size_t from) const {
        char quote = 0;
        for (std::size_t i = from; i < html_.size(); ++i) {
            char c = html_[i];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            }
        }
        return html_.size();
    }

    // The content is searched only for the closing tag and never parsed, so a '<' in a script does
    // not start a tag. If the closing tag is missing, the rest of the input is skipped.
    void skip_element(const std::string &name) {
        std::string closing = "</" + name;
        for (std::size_t at = at_; at < html_.size(); ++at) {
            if (html_[at] != '<' || html_.size() - at < closing.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < closing.size() && same; ++i)
                same = ascii_lower(html_[at + i]) == closing[i];
            if (same) {
                std::size_t close = find_tag_end(at + 1);
                at_ = close < html_.size() ? close + 1 : close;
                return;
            }
        }
        at_ = html_.size();
    }

    // An attribute's value inside a tag, entities left as written.
    static std::string attribute(std::string_view inside, std::string_view name) {
        for (std::size_t i = 0; i + name.size() < inside.size(); ++i) {
            // A match must begin a word, so "data-href" is not taken for "href".
            if (i > 0 && !is_space(inside[i - 1]))
                continue;
            bool same = true;
            for (std::size_t k = 0; k < name.size() && same; ++k)
                same = ascii_lower(inside[i + k]) == name[k];
            std::size_t at = i + name.size();
            while (at < inside.size() && is_space(inside[at]))
                ++at;
            if (!same || at >= inside.size() || inside[at] != '=')
                continue;
            ++at;
            while (at < inside.size() && is_space(inside[at]))
                ++at;
            if (at < inside.size() && (inside[at] == '"' || inside[at] == '\'')) {
                std::size_t end = inside.find(inside[at], at + 1);
                // With no closing quote `end` is npos, and substr then takes all that is left of
                // the tag.
                return std::string(inside.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
            }
            std::size_t end = at;
            while (end < inside.size() && !is_space(inside[end]))
                ++end;
            return std::string(inside.substr(at, end - at));
        }
        return "";
    }

    // After a link's text, its address, unless the text already says it.
    void end_link() {
        std::string link;
        // The swap empties link_, so a second closing tag without a new link writes nothing.
        link.swap(link_);
        if (link.empty() || link.front() == '#' || link.starts_with("mailto:") || link.size() > 2000)
            return;
        // A link whose text is its own address, such as "page.html" pointing to "page.html", is
        // not followed by the address again.
        if (out_.size() >= link.size() && out_.compare(out_.size() - link.size(), link.size(), link) == 0)
            return;
        for (char c : link)
            if (static_cast<unsigned char>(c) < 0x20)
                return;
        pending_space_ = true;
        write("<" + link + ">");
    }

    std::string_view html_;
    std::size_t at_ = 0;
    std::string out_;
    std::string link_;
    bool pending_space_ = false;
    int pre_ = 0;
};

} // namespace

std::string html_to_text(std::string_view html) { return html_reader(html).text(); }

std::string utf8_of(unsigned long c) {
    // Zero, the surrogates and values beyond the Unicode range have no place in UTF-8 text and
    // become U+FFFD.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        c = 0xFFFD;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC gives 0xE0|0x2, 0x80|0x02 and 0x80|0x2C, which
        // is E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace mail::mime
