#include "KelJavaBoundary.h"

#include "KelFailureMessage.h"
#include "KelWebAdminAccess.h"

#include "KelThrow.h"

#include "KelSupport.h"

#include <cstdio>
#include <exception>
#include <new>

namespace kelbridge {
namespace {

// Modified UTF-8 differs from UTF-8, and the text may come from outside: the
// message keeps printable ASCII and shows every other byte as '?'.
void replaceUnprintable(char* message, std::size_t size) noexcept {
    for (std::size_t i = 0; i < size && message[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if (c < 0x20 || c > 0x7E)
            message[i] = '?';
    }
}

}  // namespace

bool refuseIfNull(JNIEnv* env, jstring argument, const char* message) noexcept {
    if (argument != nullptr)
        return false;
    kelThrowByName(env, "java/lang/NullPointerException", message);
    return true;
}

// Allocates nothing, so it cannot fail while it reports a failure.
void reportCurrentException(JNIEnv* env, const char* javaMethod) noexcept {
    const char* className = "java/lang/RuntimeException";
    char message[512];
    try {
        throw;
    } catch (const KelRecoverableException& failure) {
        describeRecoverableFailure(failure, javaMethod, message, sizeof message);
    } catch (const KelUnreachable& failure) {
        std::snprintf(message, sizeof message,
                      KEL_MESSAGE_TEXT(KEL_MESSAGE_UNREACHABLE) " KelUnreachable thrown at %s:%llu",
                      failure.iFile.c_str(), static_cast<unsigned long long>(failure.iLine));
    } catch (const JavaCharactersUnavailable&) {
        className = "java/lang/OutOfMemoryError";
        std::snprintf(message, sizeof message, "GetStringChars() gave no characters");
    } catch (const std::bad_alloc&) {
        className = "java/lang/OutOfMemoryError";
        std::snprintf(message, sizeof message, "native memory exhausted");
    } catch (const std::exception& failure) {
        std::snprintf(message, sizeof message, "%s", failure.what());
    } catch (...) {
        std::snprintf(message, sizeof message, "unknown native exception");
    }
    replaceUnprintable(message, sizeof message);
    kelThrowByName(env, className, message);
}

}  // namespace kelbridge
