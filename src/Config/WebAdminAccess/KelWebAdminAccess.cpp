// Native methods of com.tevo.broker.config.webadmin.WebAdminBrokerProxy, and
// the two string conversions they share.
//
// Every export converts its Java strings to KelWstring, writes its trace
// records under the trace gate (KelTraceRecords.h), asks the platform once or
// twice and turns the answer into a Java value. Nothing is cached between
// calls and no lock is taken. Each export runs its work inside callGuarded
// (KelJavaBoundary.h), the one place where a C++ exception is stopped before
// it can reach the JVM; after each JNI call that can fail, the boundary's
// named policy says what follows.
//
// Of the platform it uses only what the platform promises; whatever more a
// failure message could say is KelFailureMessage's to know.
#include "com_tevo_broker_config_webadmin_WebAdminBrokerProxy.h"

#include "KelColdPath.h"
#include "KelJavaBoundary.h"
#include "KelScopedStringChars.h"
#include "KelTraceRecords.h"
#include "KelWebAdminAccess.h"

#include "KelDeploy.h"
#include "KelSupport.h"
#include "KelWstring.h"

#include <jni.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

using kelbridge::callGuarded;
using kelbridge::describeAndSweep;
using kelbridge::describeClearAndRaise;
using kelbridge::refuseIfNull;
using kelbridge::throwIfNoCharacters;
using kelbridge::writeEntryCall;
using kelbridge::writeEntryRecord;
using kelbridge::writeExitCall;
using kelbridge::writeExitRecord;
using kelbridge::writeTraceItem;
using kelbridge::writeTraceRecord;

KelUnreachable::KelUnreachable(const char* file, std::uint64_t line) : iLine(line), iFile(file) {
    // Written whatever the trace gate: this is an error record.
    KelLog::ErrorItem item(file, static_cast<int>(line), "KelUnreachable", KelWstring(),
                           kUnreachable, 0);
    item << "KelUnreachable thrown" << iFile << iLine;
}

KelUnreachable::KelUnreachable(const KelUnreachable& other)
    : iLine(other.iLine), iFile(other.iFile) {}

KelUnreachable::~KelUnreachable() = default;

namespace {

// The platform's character type, as its strings hand it out: wchar_t on
// Windows, a 16-bit type where wchar_t is wider.
using PlatformChar =
    std::remove_const_t<std::remove_pointer_t<decltype(std::declval<const KelWstring&>().c_str())>>;

// Both conversions copy Java characters as platform characters, unit for unit.
static_assert(sizeof(PlatformChar) == sizeof(jchar),
              "a platform character and a Java character are both one UTF-16 unit");

// An ASCII literal in the platform's characters, NUL-terminated.
template <std::size_t Size>
struct PlatformText {
    PlatformChar units[Size];
};

template <std::size_t Size>
constexpr PlatformText<Size> platformText(const char (&ascii)[Size]) {
    PlatformText<Size> text{};
    for (std::size_t i = 0; i < Size; ++i)
        text.units[i] = static_cast<PlatformChar>(ascii[i]);
    return text;
}

constexpr auto kRoleKey = platformText("role");
constexpr auto kGenericEntry = platformText("*");

// The exception type value of the failures this library raises.
const KelLog::Item::Type kRecoverable = static_cast<KelLog::Item::Type>(4);
constexpr const PlatformChar* kNoText = nullptr;

constexpr const char kToKelWstring[] = "javaStringToKelWstring";
constexpr const char kToJavaString[] = "KelWstringTojavaString";
constexpr const char kIsBrokerEGReadAuthorized[] =
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized";
constexpr const char kIsDataCaptureReadAuthorized[] =
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized";
constexpr const char kGetWebUserRole[] =
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole";
constexpr const char kProcessWebByPassRequest[] =
    "Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest";

// Unit for unit, with the length passed explicitly: NUL units and lone
// surrogates pass unchanged.
KelWstring javaStringToKelWstring(JNIEnv* env, jstring text) {
    const int token = writeEntryCall(kToKelWstring);
    KelWstring result = [&] {
        // The characters are held only while they are copied.
        const KelScopedStringChars chars(env, text);
        const jchar* units = throwIfNoCharacters(chars.get());
        return KelWstring(reinterpret_cast<const PlatformChar*>(units),
                          static_cast<unsigned int>(chars.size()));
    }();
    writeExitRecord(kToKelWstring, token, result);
    return result;
}

// Writes the raise trace record and throws the KelRecoverableException of a
// failed NewString; the file and line go identically into every part of the
// report. Cold: every conversion that succeeds skips it.
[[noreturn]] KEL_COLD_PATH void raiseNewStringFailed(const char* file, int line, int token) {
    writeTraceItem(kToJavaString, token, "Throwing exception", file, line,
                   KEL_MESSAGE_TEXT(KEL_MESSAGE_NEW_STRING_FAILED) "L", "NewString() failed");
    KelExceptionDetails details(file, line, kToJavaString, KelLog::iDefaultLogSource,
                                kNewStringFailed, token);
    details << "NewString() failed";
    {
        KelRecoverableException exception(details, kRecoverable);
        exception.throwSelf();
    }
    throw KelUnreachable(file, static_cast<std::uint64_t>(line));
}

jstring KelWstringTojavaString(JNIEnv* env, const KelWstring& text) {
    const int token = writeEntryCall(kToJavaString);
    const jstring result = env->NewString(reinterpret_cast<const jchar*>(text.c_str()),
                                          static_cast<jsize>(text.length()));
    // The exit record comes before the raise record.
    describeClearAndRaise(env, [token] {
        writeExitCall(kToJavaString, token);
        raiseNewStringFailed(__FILE__, __LINE__, token);
    });
    writeExitCall(kToJavaString, token);
    return result;
}

// An optional argument stays empty when null, and then leaves no conversion records.
void convertOptional(JNIEnv* env, jstring text, KelWstring& into) {
    if (text != nullptr)
        into = javaStringToKelWstring(env, text);
}

// ---- the native methods ---------------------------------------------------

jboolean isBrokerEGReadAuthorized(JNIEnv* env, jstring jFirst, jstring jSecond, jstring jThird,
                                  jstring jFourth) {
    const KelWstring first = javaStringToKelWstring(env, jFirst);
    const KelWstring second = javaStringToKelWstring(env, jSecond);
    KelWstring third;
    KelWstring fourth;
    convertOptional(env, jThird, third);
    convertOptional(env, jFourth, fourth);
    const int token = writeEntryRecord(kIsBrokerEGReadAuthorized, first, second, third, fourth);
    const bool answer = KelDeployManagerSecurityManager::instance()->isBrokerEGReadAuthorized(
        first, second, third, fourth);
    writeExitRecord(kIsBrokerEGReadAuthorized, token, answer);
    return answer ? JNI_TRUE : JNI_FALSE;
}

jboolean isDataCaptureReadAuthorized(JNIEnv* env, jstring jResource) {
    const KelWstring resource = javaStringToKelWstring(env, jResource);
    const int token = writeEntryRecord(kIsDataCaptureReadAuthorized, resource);
    bool answer;
    {
        const KelWstring empty(kNoText);
        answer = KelDeployManagerSecurityManager::instance()->getDataAuthorization(
            empty, resource, /*read=*/true, /*write=*/false, /*administer=*/false);
    }
    writeExitRecord(kIsDataCaptureReadAuthorized, token, answer);
    return answer ? JNI_TRUE : JNI_FALSE;
}

// A generic role stands for the user's own name.
jstring roleResult(JNIEnv* env, int token, KelWstring& role, const KelWstring& userName) {
    if (role.equals(kGenericEntry.units)) {
        role = userName;
        writeTraceRecord(kGetWebUserRole, token, "role is generic; mapping username to role",
                         userName);
    }
    // Null, with its exception pending, goes to the Java caller as it is.
    return env->NewString(reinterpret_cast<const jchar*>(role.c_str()),
                          static_cast<jsize>(role.length()));
}

// A string that the JVM cannot make comes back as null with its exception
// pending, for the Java caller to receive.
jstring getWebUserRole(JNIEnv* env, jstring jData, jstring jUserName) {
    const KelWstring userName = javaStringToKelWstring(env, jUserName);
    const KelWstring data = javaStringToKelWstring(env, jData);
    const int token = writeEntryRecord(kGetWebUserRole, data, userName);
    const KelInitialisationData initialisationData(data, true, true);
    KelWstring role;
    bool found = initialisationData.getWebUserNameValue(userName, KelWstring(kRoleKey.units), role,
                                                        false, KelWstring(kNoText));
    writeTraceRecord(kGetWebUserRole, token, "looked up user; exists", userName, found);
    jstring result;
    if (role.length() != 0 && found) {
        result = roleResult(env, token, role, userName);
    } else {
        // The role value is not cleared: the generic lookup sees what the user lookup left.
        found = initialisationData.getWebUserNameValue(KelWstring(kGenericEntry.units),
                                                       KelWstring(kRoleKey.units), role, false,
                                                       KelWstring(kNoText));
        writeTraceRecord(kGetWebUserRole, token, "looked up generic; exists", found);
        result = found ? roleResult(env, token, role, userName) : env->NewStringUTF("");
    }
    writeExitRecord(kGetWebUserRole, token, role);
    return result;
}

// 2 × n elements must fit a jsize.
constexpr std::size_t kMostPairs = static_cast<std::size_t>(std::numeric_limits<jsize>::max()) / 2;

jobjectArray processWebByPassRequest(JNIEnv* env, jint type, jstring jFirst, jstring jSecond,
                                     jstring jThird) {
    const KelWstring first = javaStringToKelWstring(env, jFirst);
    const KelWstring second = javaStringToKelWstring(env, jSecond);
    KelWstring third;
    convertOptional(env, jThird, third);
    const int token = writeEntryRecord(kProcessWebByPassRequest, first, second, third);
    // The deployment library inserts the nodes and this library frees them, so
    // both must share the map's layout and heap: they are built by the same
    // compiler against the same standard library, each as a shared library.
    std::map<KelWstring, KelWstring> answer;
    KelDeployManagerCache::getKelDeployManagerCache()->processWebByPassRequest(
        static_cast<KelDeployManagerCache::webBypassRequestType>(type), first, second, answer,
        third);
    const jclass stringClass = env->FindClass("java/lang/String");
    describeAndSweep(env);
    jobjectArray array = nullptr;
    if (stringClass != nullptr && answer.size() <= kMostPairs) {
        array = env->NewObjectArray(static_cast<jsize>(2 * answer.size()), stringClass, nullptr);
        describeAndSweep(env);
    }
    if (array == nullptr) {
        writeExitCall(kProcessWebByPassRequest, token);
        return nullptr;
    }
    // Element references stay local to the call; the JVM frees them on return.
    jsize index = 0;
    for (const auto& entry : answer) {
        env->SetObjectArrayElement(array, index, KelWstringTojavaString(env, entry.first));
        describeAndSweep(env);
        env->SetObjectArrayElement(array, index + 1, KelWstringTojavaString(env, entry.second));
        describeAndSweep(env);
        index += 2;
    }
    writeExitCall(kProcessWebByPassRequest, token);
    return array;
}

}  // namespace

// ---- exports ----------------------------------------------------------------

JNIEXPORT jstring JNICALL Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole(
    JNIEnv* env, jobject, jstring data, jstring userName) {
    if (refuseIfNull(env, data, "getWebUserRole: data is null") ||
        refuseIfNull(env, userName, "getWebUserRole: userName is null"))
        return nullptr;
    return callGuarded(env, "getWebUserRole", jstring(nullptr),
                       [&] { return getWebUserRole(env, data, userName); });
}

JNIEXPORT jboolean JNICALL
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized(
    JNIEnv* env, jobject, jstring first, jstring second, jstring third, jstring fourth) {
    if (refuseIfNull(env, first, "_isBrokerEGReadAuthorized: first is null") ||
        refuseIfNull(env, second, "_isBrokerEGReadAuthorized: second is null"))
        return JNI_FALSE;
    return callGuarded(env, "_isBrokerEGReadAuthorized", jboolean(JNI_FALSE),
                       [&] { return isBrokerEGReadAuthorized(env, first, second, third, fourth); });
}

JNIEXPORT jboolean JNICALL
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized(
    JNIEnv* env, jobject, jstring resource) {
    if (refuseIfNull(env, resource, "_isDataCaptureReadAuthorized: resource is null"))
        return JNI_FALSE;
    return callGuarded(env, "_isDataCaptureReadAuthorized", jboolean(JNI_FALSE),
                       [&] { return isDataCaptureReadAuthorized(env, resource); });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest(
    JNIEnv* env, jobject, jint requestType, jstring first, jstring second, jstring third) {
    if (refuseIfNull(env, first, "_processWebByPassRequest: first is null") ||
        refuseIfNull(env, second, "_processWebByPassRequest: second is null"))
        return nullptr;
    return callGuarded(env, "_processWebByPassRequest", jobjectArray(nullptr), [&] {
        return processWebByPassRequest(env, requestType, first, second, third);
    });
}
