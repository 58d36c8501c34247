// What Java is told of a KelRecoverableException that ended a native method.
//
// The platform promises nothing of such an exception but that it can be
// built and thrown, so the message comes in two builds, of which CMake
// compiles one into the library: the platform-log build needs nothing more
// and sends the reader to the platform log, where the failure is recorded;
// the read-back build, for our stand-ins, which read back what an exception
// was built with, gives its message number, function and inserts.
#pragma once

#include <cstddef>

class KelRecoverableException;

// Writes the message, NUL-terminated and cut to `size` characters, into
// `message`. `javaMethod` is the Java name of the native method that ended.
void describeRecoverableFailure(const KelRecoverableException& failure, const char* javaMethod,
                                char* message, std::size_t size) noexcept;
