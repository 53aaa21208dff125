/*
 * Turns a parameter name into an identifier by searching one of two tables, and the identifier
 * into a number by indexing a single array. The two tables are kept apart so that a caller accepts
 * only the names fitting its request. A path is merely checked with stat; the number does not
 * depend on it.
 */
#include "sysparm/parameters.h"

#include <cstring>

#include "runtime/paths.h"

namespace sysparm {

const char kSearchPathName[] = "_CS_PATH";
const char kSearchPath[] = ";/bin;/usr/bin";

const parameter_name system_parameters[] = {
    {ARG_MAX_ID, "ARG_MAX"},
    {CHILD_MAX_ID, "CHILD_MAX"},
    {CLK_TCK_ID, "CLK_TCK"},
    {NGROUPS_MAX_ID, "NGROUPS_MAX"},
    {OPEN_MAX_ID, "OPEN_MAX"},
    {JOB_CONTROL_ID, "_POSIX_JOB_CONTROL"},
    {SAVED_IDS_ID, "_POSIX_SAVED_IDS"},
    {VERSION_ID, "_POSIX_VERSION"},
    {NO_PARAMETER, nullptr},
};

const parameter_name path_parameters[] = {
    {LINK_MAX_ID, "LINK_MAX"},
    {MAX_CANON_ID, "MAX_CANON"},
    {MAX_INPUT_ID, "MAX_INPUT"},
    {NAME_MAX_ID, "NAME_MAX"},
    {PATH_MAX_ID, "PATH_MAX"},
    {PIPE_BUF_ID, "PIPE_BUF"},
    {CHOWN_RESTRICTED_ID, "_POSIX_CHOWN_RESTRICTED"},
    {NO_TRUNC_ID, "_POSIX_NO_TRUNC"},
    {VDISABLE_ID, "_POSIX_VDISABLE"},
    {NO_PARAMETER, nullptr},
};

namespace {

// Values indexed by identifier; -1 means the feature is not supported.
constexpr long kValues[] = {
    -1,  // NO_PARAMETER
    5120,  // ARG_MAX_ID
    1024,  // CHILD_MAX_ID
    18,  // CLK_TCK_ID
    0,  // NGROUPS_MAX_ID
    20,  // OPEN_MAX_ID
    -1,  // JOB_CONTROL_ID
    -1,  // SAVED_IDS_ID
    198808,  // VERSION_ID
    1,  // LINK_MAX_ID
    255,  // MAX_CANON_ID
    255,  // MAX_INPUT_ID
    12,  // NAME_MAX_ID
    64,  // PATH_MAX_ID
    512,  // PIPE_BUF_ID
    1,  // CHOWN_RESTRICTED_ID
    -1,  // NO_TRUNC_ID
    255,  // VDISABLE_ID
};
// This catches a missing or surplus value, not two in the wrong order, so the array must follow
// the enumeration.
static_assert(sizeof kValues / sizeof kValues[0] == VDISABLE_ID + 1, "one value per identifier");

} // namespace

parameter_id find_parameter(const parameter_name *table, const char *name) {
    // The null name ends the loop, so a table without that last entry would be read past its end.
    for (; table->name; table++)
        if (std::strcmp(table->name, name) == 0) return table->id;
    return NO_PARAMETER;
}

long system_value(parameter_id id) { return kValues[id]; }

bool path_value(const char *path, parameter_id id, long &value) {
    rt::file_status status;
    // On failure value is left untouched.
    if (rt::stat(path, &status) != 0) return false;
    value = kValues[id];
    return true;
}

} // namespace sysparm
