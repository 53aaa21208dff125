// The system-identification record: DOS version, processor class and the
// node name from the network machine name or the volume label.
#include <cstdio>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/sysinfo.h"

namespace rt {

namespace {

constexpr std::size_t NODE_LENGTH = 8;

// The source of the node name: the network name, else the volume label of
// the current drive, else nothing.
void node_source(char *source, std::size_t size) {
    const dos::services &dos = dos::image();
    source[0] = '\0';
    if (dos.machine_name(source, size) >= 0)
        return;
    dos::directory_entry entry;
    if (dos.find_first("/*.*", dos::ATTR_VOLUME_LABEL, &entry) >= 0)
        std::snprintf(source, size, "%s", entry.name);
    else
        source[0] = '\0';
}

// At most 8 characters, without dots, ASCII capitals made small.
void copy_node_name(const char *source, char *node) {
    std::size_t length = 0;
    for (const char *at = source; *at && length < NODE_LENGTH; ++at) {
        char c = *at;
        if (c == '.')
            continue;
        node[length++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    node[length] = '\0';
}

} // namespace

int uname(utsname *record) {
    const dos::services &dos = dos::image();
    int major = 0, minor = 0;
    dos.version(&major, &minor);
    std::snprintf(record->sysname, sizeof record->sysname, "DOS");
    std::snprintf(record->release, sizeof record->release, "%d", minor);
    std::snprintf(record->version, sizeof record->version, "%d", major == 0 ? 1 : major);
    std::snprintf(record->machine, sizeof record->machine, "iAPX%d", dos.processor_class());
    char source[256];
    node_source(source, sizeof source);
    copy_node_name(source, record->nodename);
    return 0;
}

} // namespace rt
