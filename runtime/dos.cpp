// The image in use and the turning of DOS error codes into the error number.
#include "runtime/dos.h"

#include "runtime/errors.h"

namespace rt::dos {

const services *current = nullptr;
int pending_critical_code = 0;

namespace {
unsigned generation = 0;
}

unsigned image_generation() { return generation; }

void use_image(const services *table) {
    current = table;
    ++generation;
}

long fail(long result) {
    int code = static_cast<int>(-result);
    rt::error_number = image().extended_error() == DOS_FAILED_THROUGH_HANDLER ? pending_critical_code : code;
    return -1;
}

long check(long result) { return result >= 0 ? result : fail(result); }

} // namespace rt::dos
