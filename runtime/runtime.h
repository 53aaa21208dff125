// The runtime library: everything a program of the suite uses to reach the
// system.  Programs include this header (or the single headers below) and
// never the host's own headers for these services.
#pragma once

#include "runtime/errors.h"
#include "runtime/startup.h"
#include "runtime/rootdir.h"
#include "runtime/paths.h"
#include "runtime/handles.h"
#include "runtime/process.h"
#include "runtime/sysinfo.h"
