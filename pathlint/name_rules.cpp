/*
 * Judges a file name by its text alone, without touching the file system. check_name first applies
 * the limits on the whole name, then hands it to the POSIX or the DOS walk, which goes through it
 * component by component. The first rule broken decides the verdict, so a name with several faults
 * reports just one.
 */
#include "pathlint/name_rules.h"

#include <cstring>

namespace pathlint {

namespace {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kPosixComponentLength = 12;
constexpr std::size_t kPosixLongComponentLength = 14;
constexpr std::size_t kDosBaseLength = 8;
constexpr std::size_t kDosExtensionLength = 3;

const char kPortableCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-";
const char kDosForbiddenCharacters[] = "\"*+,/:;<=>?[\\]|";

bool is_separator(unsigned char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Callers never pass the terminating NUL, which strchr would find.
bool is_portable(unsigned char c) { return std::strchr(kPortableCharacters, c) != nullptr; }

// The control character test comes first and also covers NUL, which strchr would otherwise find as
// the list's terminator. A space is allowed.
bool is_dos_forbidden(unsigned char c) {
    return c < ' ' || std::strchr(kDosForbiddenCharacters, c) != nullptr;
}

verdict check_posix_components(const unsigned char *p, const rules &r) {
    std::size_t longest = r.long_components ? kPosixLongComponentLength : kPosixComponentLength;
    // Runs of separators count as one, and leading or trailing ones are ignored, so "/a//b/" has
    // two components and an empty name is valid.
    for (;;) {
        while (is_separator(*p)) p++;
        if (*p == '\0') return NAME_VALID;
        std::size_t length = 0;
        for (; *p != '\0' && !is_separator(*p); p++, length++)
            if (!r.any_characters && !is_portable(*p)) return NAME_BAD_CHARACTER;
        if (length > longest) return NAME_BAD_COMPONENT;
    }
}

// A component of [start, end) with its first '.' at `dot` (or null) and
// `dots` dots in all: a base name of 1 to 8 characters and an optional
// extension of at most 3.
bool is_dos_component(const unsigned char *start, const unsigned char *dot, int dots,
                      const unsigned char *end) {
    if (dots > 1) return false;
    // For "readme.txt" the base is 6 and the extension 3. ".txt" fails with an empty base, while
    // "a." passes with an empty extension.
    const unsigned char *base_end = dot ? dot : end;
    std::size_t base = std::size_t(base_end - start);
    if (base < 1 || base > kDosBaseLength) return false;
    return !dot || std::size_t(end - dot - 1) <= kDosExtensionLength;
}

verdict check_dos_components(const unsigned char *p, const rules &r) {
    // The drive prefix is skipped here because ':' is a forbidden character inside a component.
    if (is_ascii_letter(p[0]) && p[1] == ':') p += 2;
    if (is_separator(*p)) p++;
    for (;;) {
        // Only one separator is skipped between components, so "a//b" and "a/" each leave an empty
        // component, which is_dos_component rejects.
        if (is_separator(*p)) p++;
        const unsigned char *start = p, *dot = nullptr;
        int dots = 0;
        for (; *p != '\0' && !is_separator(*p); p++) {
            if (!r.any_characters && is_dos_forbidden(*p)) return NAME_BAD_CHARACTER;
            if (*p == '.' && dots++ == 0) dot = p;
        }
        if (!is_dos_component(start, dot, dots, p)) return NAME_BAD_COMPONENT;
        if (*p == '\0') return NAME_VALID;
    }
}

bool has_forbidden_separator(const char *name, const rules &r) {
    // Without the path option the name must be a single component; under DOS rules ':' is refused
    // as well, since it would mark a drive.
    return std::strpbrk(name, r.dos ? "/\\:" : "/\\") != nullptr;
}

} // namespace

verdict check_name(const char *name, const rules &r) {
    if (std::strlen(name) > kMaxNameLength) return NAME_TOO_LONG_OR_SEPARATOR;
    if (!r.path && has_forbidden_separator(name, r)) return NAME_TOO_LONG_OR_SEPARATOR;
    const auto *text = reinterpret_cast<const unsigned char *>(name);
    return r.dos ? check_dos_components(text, r) : check_posix_components(text, r);
}

} // namespace pathlint
