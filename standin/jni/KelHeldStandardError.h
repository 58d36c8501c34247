// The process's standard error held in a file around a call (on Linux a file
// in memory), for a tool that promises one line per error: the JVM writes
// some lines (its warnings as a library loads, the head of an exception it
// describes) straight to the descriptor, past every Java stream.
#pragma once

#include <string>

namespace kelstandin {

// From now on, whatever the process writes to standard error is kept; false
// when it is held already or cannot be redirected (nothing changes then).
bool holdStandardError();
// Gives standard error back and returns what was kept (at most a megabyte);
// empty when it was not held.
std::string releaseStandardError();

}  // namespace kelstandin
