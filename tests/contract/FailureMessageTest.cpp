// The failure message of a build against the real platform, which reads
// nothing of the exception: it names the native method and sends the reader
// to the platform log, whatever the exception was built with.
#include "KelFailureMessage.h"

#include "KelSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

KelRecoverableException failureOf(const char* function, int message, const char* insert) {
    KelExceptionDetails details(__FILE__, __LINE__, function, KelLog::iDefaultLogSource, message,
                                7);
    details << insert;
    return KelRecoverableException(details, static_cast<KelLog::Item::Type>(4));
}

std::string describe(const KelRecoverableException& failure, const char* javaMethod,
                     std::size_t size = 512) {
    char message[512];
    std::memset(message, 'x', sizeof message);
    describeRecoverableFailure(failure, javaMethod, message, size);
    return message;
}

TEST(PlatformLogFailureMessage, NamesTheMethodAndThePlatformLogOnly) {
    const KelRecoverableException failure =
        failureOf("KelWstringTojavaString", static_cast<int>(0xC0001116u), "NewString() failed");
    const char* methods[] = {"getWebUserRole", "_isBrokerEGReadAuthorized",
                             "_isDataCaptureReadAuthorized", "_processWebByPassRequest"};
    for (const char* method : methods)
        EXPECT_EQ(describe(failure, method),
                  std::string(method) +
                      ": the platform raised a failure; its record is in the platform log");
}

TEST(PlatformLogFailureMessage, IsCutToTheSpaceGivenAndEndsThere) {
    const KelRecoverableException failure = failureOf("f", 1, "i");
    EXPECT_EQ(describe(failure, "getWebUserRole", 20), "getWebUserRole: the");
}

}  // namespace
