#pragma once

// --validate: a host's view of the plug-in under stress. Each check prints one line per case,
// "ok" or "FAIL" first; any failure makes the exit code non-zero.

#include "HostOptions.h"

namespace zolv::host
{
/** Runs the checks the options pick (all when none) and returns the exit code. */
int validate (const Options& options);
} // namespace zolv::host
