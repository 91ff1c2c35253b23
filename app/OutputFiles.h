#pragma once
// The files a run is asked to write (--report, --record, --screenshot, --screenshot-every,
// --room-screenshots), tried before the run starts: a destination that cannot be written is said
// at once, not after a long run has been played for nothing.
#include <iosfwd>

#include "AppOptions.h"

// Creates the folders asked for and opens (then removes) a temporary beside each file to be
// written. False after one line per problem on `err`.
bool CheckOutputFiles(const LaunchOptions& options, std::ostream& err);
