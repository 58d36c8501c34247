#include "KelJavaBoundary.h"

#include "KelFailureMessage.h"
#include "KelWebAdminAccess.h"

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

// A Java exception already pending is kept: it is the first and truest
// account of what went wrong.
void throwUnlessPending(JNIEnv* env, const char* className, char* message,
                        std::size_t size) noexcept {
    if (env->ExceptionCheck())
        return;
    replaceUnprintable(message, size);
    throwByName(env, className, message);
}

}  // namespace

void throwByName(JNIEnv* env, const char* className, const char* message) noexcept {
    const jclass type = env->FindClass(className);
    if (type != nullptr)
        env->ThrowNew(type, message);
}

bool refusedAsNull(JNIEnv* env, jstring argument, const char* message) noexcept {
    if (argument != nullptr)
        return false;
    throwByName(env, "java/lang/NullPointerException", message);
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
        std::snprintf(message, sizeof message, "0xC0000840 KelUnreachable thrown at %s:%llu",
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
    throwUnlessPending(env, className, message, sizeof message);
}

}  // namespace kelbridge
