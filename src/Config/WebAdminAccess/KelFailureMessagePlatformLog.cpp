// The platform-log build of the failure message: it reads nothing of the
// exception, so it builds against any platform that keeps its promises.
#include "KelFailureMessage.h"

#include <cstdio>

void describeRecoverableFailure(const KelRecoverableException&, const char* javaMethod,
                                char* message, std::size_t size) noexcept {
    std::snprintf(message, size,
                  "%s: the platform raised a failure; its record is in the platform log",
                  javaMethod);
}
