// Character set conversion with iconv.
#include "mail/mime/charset_conversion.h"
#include "mail/mime/ascii_text.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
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

// Conversions are opened once and kept (a message converts many words and
// parts between the same few charsets), the ones that cannot be opened too.
// Each use starts from the initial state and ends by returning to it.
conversion &conversion_for(const std::string &to, const std::string &from) {
    struct kept {
        std::string to, from;
        std::unique_ptr<conversion> cd;
    };
    static std::vector<kept> conversions;
    for (kept &k : conversions)
        if (k.to == to && k.from == from)
            return *k.cd;
    if (conversions.size() == 16)
        conversions.erase(conversions.begin());
    conversions.push_back(kept{to, from, std::make_unique<conversion>(to, from)});
    return *conversions.back().cd;
}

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
// (Opened apart from the kept ones: the conversion in use must stay.)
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

bool known_charset(std::string_view name) { return conversion_for("UTF-8", iconv_name(name)).ok(); }

std::string convert_charset(std::string_view text, std::string_view from, std::string_view to) {
    std::string target = iconv_name(to);
    conversion &cd = conversion_for(target + "//TRANSLIT", iconv_name(from));
    if (!cd.ok())
        return std::string(text);
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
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
