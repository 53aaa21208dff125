// What the processor offers beyond the instructions every program is built
// for.  The host's C library has asked the processor at start-up; asking it
// again costs a trip out of a virtual machine for each question, about
// 50 microseconds in all, which a short run of a program feels.  The C
// library's header is C alone (clang's C++ rejects it): clang builds, the
// fuzzing ones, ask the processor themselves.
#include "runtime/sysinfo.h"

#if defined(__x86_64__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#define SUITE_C_LIBRARY_KNOWS_THE_PROCESSOR 1
#include <sys/platform/x86.h>
#endif

namespace rt {

bool has_avx2() {
#if defined(SUITE_C_LIBRARY_KNOWS_THE_PROCESSOR)
    return CPU_FEATURE_ACTIVE(AVX2);
#elif defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace rt
