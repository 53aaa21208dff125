// The growing text the format engine and the concatenation build into.
#include <cstdlib>
#include <cstring>

#include "tewl/interp/interp.h"

// Text gathers in the inline array local until it outgrows it, then in heap blocks; data != local
// marks a block to free.
void text_buffer::release() {
    if (data != local)
        std::free(data);
    data = local;
    capacity = sizeof local;
    length = 0;
}

// Doubles, or takes the exact need if larger: capacity 100, length 90, more 200 gives 291.
void text_buffer::grow(std::size_t more) {
    std::size_t wanted = capacity * 2;
    if (wanted < length + more + 1)
        wanted = length + more + 1;
    char *grown = static_cast<char *>(std::malloc(wanted));
    if (!grown)
        report_error("insufficient memory for string storage");
    // Copied before the free, since data is still the source.
    std::memcpy(grown, data, length);
    if (data != local)
        std::free(data);
    data = grown;
    capacity = wanted;
}

// The caller owns the terminated copy and must free it.
char *text_buffer::take_copy() const {
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy)
        report_error("insufficient memory for string storage");
    std::memcpy(copy, data, length);
    copy[length] = '\0';
    return copy;
}
