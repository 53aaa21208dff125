// The chain of a name in mail's hash chains (variables, aliases): the sum
// of its characters as signed 8-bit values, in 16 bits, modulo the number
// of chains.  Internal to the core.
#pragma once

#include <cstdint>

namespace mail {

inline int name_chain(const char *name, int chains) {
    int16_t sum = 0;
    for (const char *c = name; *c; ++c)
        sum = static_cast<int16_t>(sum + static_cast<signed char>(*c));
    int chain = sum % chains;
    return chain < 0 ? chain + chains : chain;
}

} // namespace mail
