// Time conversion under arbitrary TZ values and times: the input is the TZ
// text, a NUL, then eight bytes of seconds.
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/dos_simulated.h"
#include "runtime/sysinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input(reinterpret_cast<const char *>(data), size);
    std::size_t split = input.find('\0');
    std::string zone = input.substr(0, split);
    int64_t seconds = 0;
    if (split != std::string::npos)
        std::memcpy(&seconds, input.data() + split + 1, std::min<std::size_t>(8, input.size() - split - 1));
    // Keep to times whose years fit the record.
    seconds %= 60LL * 60 * 24 * 366 * 100000;
    rt::dos::simulated_process process;
    process.environment_block = rt::dos::dos_environment_block({"TZ=" + zone});
    rt::dos::simulated_image image(process);
    rt::time_type value = seconds;
    const char *text = rt::ctime(&value);
    if (std::strlen(text) < 24 || text[std::strlen(text) - 1] != '\n')
        __builtin_trap();
    rt::tm *utc = rt::gmtime(&value);
    if (utc->tm_mon < 0 || utc->tm_mon > 11 || utc->tm_mday < 1 || utc->tm_mday > 31 || utc->tm_wday < 0 ||
        utc->tm_wday > 6 || utc->tm_yday < 0 || utc->tm_yday > 365)
        __builtin_trap();
    return 0;
}
