// Errors of the math library.  The C library has no error hook, so the kind
// of error is read from errno and the floating-point exception flags after
// each call, and reported on standard error; the computation goes on with
// the library's result.
#include <cerrno>
#include <cfenv>
#include <cstdio>

#include "tewl/interp/interp.h"

namespace {

enum math_error_kind { DOMAIN_ERROR = 1, SINGULARITY, OVERFLOW_ERROR, UNDERFLOW_ERROR };

const char *kind_text(int kind) {
    switch (kind) {
    case DOMAIN_ERROR: return "Domain";
    case SINGULARITY: return "Singularity";
    case OVERFLOW_ERROR: return "Overflow";
    case UNDERFLOW_ERROR: return "Underflow";
    case 5: return "Total loss of precision";
    case 6: return "Partial loss of precision";
    default: return "Bad FP";
    }
}

int error_kind(int error) {
    int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
    if (error == EDOM || (raised & FE_INVALID))
        return DOMAIN_ERROR;
    if (raised & FE_DIVBYZERO)
        return SINGULARITY;
    if (error == ERANGE && (raised & FE_OVERFLOW))
        return OVERFLOW_ERROR;
    if (error == ERANGE && (raised & FE_UNDERFLOW))
        return UNDERFLOW_ERROR;
    if (error == ERANGE)
        return OVERFLOW_ERROR;
    return 0;
}

} // namespace

void clear_math_error() {
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
}

double checked_math(double result, const char *function, double argument) {
    int error = errno;
    if (int kind = error_kind(error)) {
        unsigned long record_number = static_cast<uint32_t>(value_int(var_NR));
        flush_standard_output();
        std::fprintf(stderr, "tewl: %s error in function %s(%g) at NR=%lu\n", kind_text(kind), function,
                     argument, record_number);
    }
    return result;
}
