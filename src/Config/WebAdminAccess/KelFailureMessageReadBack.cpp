// The read-back build of the failure message, for platforms that give back
// what an exception was built with, as our stand-ins do.
#include "KelFailureMessage.h"

#include "KelSupport.h"

#include <cstdio>

void describeRecoverableFailure(const KelRecoverableException& failure, const char*, char* message,
                                std::size_t size) noexcept {
    std::snprintf(message, size, "0x%08X %s: %s",
                  static_cast<unsigned int>(failure.messageNumber()), failure.function(),
                  failure.text());
}
