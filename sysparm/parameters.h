// The configuration parameters sysparm knows and the values this system
// gives them.
#pragma once

namespace sysparm {

enum parameter_id : int {
    NO_PARAMETER = 0,
    // System-wide parameters.
    ARG_MAX_ID,
    CHILD_MAX_ID,
    CLK_TCK_ID,
    NGROUPS_MAX_ID,
    OPEN_MAX_ID,
    JOB_CONTROL_ID,
    SAVED_IDS_ID,
    VERSION_ID,
    // Parameters of a file or directory.
    LINK_MAX_ID,
    MAX_CANON_ID,
    MAX_INPUT_ID,
    NAME_MAX_ID,
    PATH_MAX_ID,
    PIPE_BUF_ID,
    CHOWN_RESTRICTED_ID,
    NO_TRUNC_ID,
    VDISABLE_ID,
};

// (identifier, name) pairs, each table ended by {NO_PARAMETER, nullptr}.
struct parameter_name {
    parameter_id id;
    const char *name;
};
extern const parameter_name system_parameters[];
extern const parameter_name path_parameters[];

// The one string parameter, and its value.
extern const char kSearchPathName[];
extern const char kSearchPath[];

// The identifier of `name` in `table` (exact, case-sensitive), or NO_PARAMETER.
parameter_id find_parameter(const parameter_name *table, const char *name);

// The value of a system-wide parameter.
long system_value(parameter_id id);

// The value of a path parameter for `path`; false, with rt::error_number
// set, when the path cannot be examined.  (Success is its own result: a
// value of -1 is a valid answer, and stat may leave the error number set.)
bool path_value(const char *path, parameter_id id, long &value);

} // namespace sysparm
