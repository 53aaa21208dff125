// Regular expressions compiled at run time.  Dynamic expressions (the text
// of a string used as a pattern) are kept in a direct-mapped cache keyed by
// their text and options, so a loop that matches against the same string
// compiles it once.
#include <cstdlib>
#include <cstring>

#include "tewl/interp/interp.h"

namespace {

struct cache_entry {
    char *text = nullptr;
    uint32_t length = 0;
    unsigned options = 0;
    re_compiled *regex = nullptr;
};

constexpr unsigned CACHE_SIZE = 256;
cache_entry cache[CACHE_SIZE];

// The options are mixed into the starting value, so one text under two sets of options usually
// gets two slots: "a" goes to slot 44 with options 0 and to slot 191 with options 1.
unsigned slot_of(const char *text, uint32_t length, unsigned options) {
    uint32_t hash = 2166136261u ^ options;
    for (uint32_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return hash % CACHE_SIZE;
}

} // namespace

// The caller owns the result and releases it with free_regex. The text comes with a length, so a
// NUL-terminated copy is made for re_compile and the error message.
re_compiled *compile_regex(const char *text, uint32_t length, unsigned options) {
    re_compiled *re = static_cast<re_compiled *>(std::calloc(1, sizeof(re_compiled)));
    char *pattern = static_cast<char *>(std::malloc(length + 1));
    if (!re || !pattern)
        report_error("insufficient memory for string storage");
    std::memcpy(pattern, text, length);
    pattern[length] = '\0';
    if (re_compile(re, pattern, options) != RE_OK) {
        const char *reason = re_error_text(re);
        report_error("syntax error \"%s\" in /%s/\n", reason, pattern);
    }
    std::free(pattern);
    return re;
}

// Null is accepted because a slot not used yet holds no expression.
void free_regex(re_compiled *re) {
    if (!re)
        return;
    re_free(re);
    std::free(re);
}

re_compiled *cached_regex(const char *text, uint32_t length, unsigned options) {
    cache_entry &entry = cache[slot_of(text, length, options)];
    // Different keys can share a slot, so the whole key is compared; lengths are checked first,
    // which keeps memcmp inside the stored text.
    if (entry.regex && entry.length == length && entry.options == options &&
        std::memcmp(entry.text, text, length) == 0)
        return entry.regex;
    // The new expression and key are complete before the old entry is released. A pointer returned
    // earlier for this slot ends here.
    re_compiled *re = compile_regex(text, length, options);
    char *key = static_cast<char *>(std::malloc(length + 1));
    if (!key)
        report_error("insufficient memory for string storage");
    std::memcpy(key, text, length);
    free_regex(entry.regex);
    std::free(entry.text);
    entry = {key, length, options, re};
    return re;
}

// The result belongs to the node or to the cache, so callers must not free it.
re_compiled *operand_regex(cell *operand) {
    if (operand->kind == REGEX)
        return operand->value.regex;
    uint32_t length;
    const char *text = exprstring(operand, &length);
    return cached_regex(text, length, DYNAMIC_REGEX_OPTIONS);
}
