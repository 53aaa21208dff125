// Character set conversion with iconv.  Conversion descriptors are made per
// call: messages are converted a part or a header at a time, so the cost of
// opening one is small next to the text.
#include "mail/mime/charset_conversion.h"
#include "mail/mime/ascii_text.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace mail::mime {

namespace {

// The name without case, '-' and '_' (so "UTF-8", "utf8" and "Utf_8" meet).
std::string plain_name(std::string_view name) { return ascii_lower_text(name, "-_"); }

std::string iconv_name(std::string_view name) { return name.empty() ? "US-ASCII" : std::string(name); }

// One open conversion descriptor, closed on every way out.
class conversion {
public:
    conversion(const std::string &to, const std::string &from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~conversion() {
        if (ok())
            iconv_close(cd_);
    }
    conversion(const conversion &) = delete;
    conversion &operator=(const conversion &) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts as much as it can: 0, or the error (EILSEQ, EINVAL) when it
// stopped at a byte it cannot convert (the input then points at it) or at
// an incomplete sequence.
int convert_some(iconv_t cd, const char *&in, std::size_t &in_left, std::string &out) {
    char buffer[4096];
    while (true) {
        char *in_at = const_cast<char *>(in);
        char *out_at = buffer;
        std::size_t out_left = sizeof buffer;
        std::size_t result = iconv(cd, in != nullptr ? &in_at : nullptr, &in_left, &out_at, &out_left);
        int error = errno;
        out.append(buffer, static_cast<std::size_t>(out_at - buffer));
        if (in != nullptr)
            in = in_at;
        if (result != static_cast<std::size_t>(-1))
            return 0;
        if (error != E2BIG)
            return error;
    }
}

// What stands for a byte that is not valid in the source charset.
std::string replacement_in(const std::string &to) {
    conversion cd(to, "UTF-8");
    if (!cd.ok())
        return "?";
    const char *in = "\xEF\xBF\xBD";
    std::size_t left = 3;
    std::string out;
    if (convert_some(cd.get(), in, left, out) != 0 || out.empty())
        return "?";
    return out;
}

} // namespace

bool same_charset(std::string_view a, std::string_view b) { return plain_name(a) == plain_name(b); }

bool known_charset(std::string_view name) {
    // Remembered, as a header may name one charset in many words.
    struct answer {
        std::string name;
        bool known;
    };
    static std::vector<answer> answers;
    for (const answer &a : answers)
        if (a.name == name)
            return a.known;
    conversion cd("UTF-8", iconv_name(name));
    if (answers.size() == 16)
        answers.erase(answers.begin());
    answers.push_back(answer{std::string(name), cd.ok()});
    return cd.ok();
}

std::string convert_charset(std::string_view text, std::string_view from, std::string_view to) {
    std::string target = iconv_name(to);
    conversion cd(target + "//TRANSLIT", iconv_name(from));
    if (!cd.ok())
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::string replacement;
    const char *in = text.data();
    std::size_t in_left = text.size();
    while (int error = convert_some(cd.get(), in, in_left, out)) {
        if (replacement.empty())
            replacement = replacement_in(target);
        out += replacement;
        // Past the bad byte (or, at an incomplete sequence, to the end).
        if (error != EILSEQ || in_left == 0)
            break;
        ++in;
        --in_left;
    }
    const char *flush = nullptr;
    std::size_t none = 0;
    convert_some(cd.get(), flush, none, out);
    return out;
}

} // namespace mail::mime
