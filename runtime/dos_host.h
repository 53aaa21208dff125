// Helpers shared by the files of the host image (dos_host*.cpp).
#pragma once

#include <string>

#include "runtime/dos.h"

namespace rt::dos::host {

// The DOS error code for a host errno value.
int dos_code(int host_error);
// -dos_code(errno): the failed result of a handler.
long failure();

// The host path a DOS path names: the drive prefix of the one drive C: is
// dropped and '\\' separators become '/'.  False for another drive.
bool host_path(const char *path, std::string &result);

// DOS date and time words for a host time, read as local time.
void dos_date_time(long long seconds, uint16_t *date, uint16_t *time);

// The handlers of each group, filled into the host table.
void install_file_services(services &table);
void install_system_services(services &table);

} // namespace rt::dos::host
