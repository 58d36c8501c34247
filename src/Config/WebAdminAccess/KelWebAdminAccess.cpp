// Native methods of com.tevo.broker.config.webadmin.WebAdminBrokerProxy.
//
// Every export converts its Java strings to KelWstring, writes its trace
// records under the trace gate, asks the platform once or twice and turns the
// answer into a Java value. Nothing is cached between calls and no lock is
// taken. Each export runs its work inside callGuarded, the one place where a
// C++ exception is stopped before it can reach the JVM.
//
// Of the platform it uses only what the platform promises; whatever more a
// failure message could say is KelFailureMessage's to know.
#include "com_tevo_broker_config_webadmin_WebAdminBrokerProxy.h"

#include "KelFailureMessage.h"

#include "KelDeploy.h"
#include "KelSupport.h"
#include "KelWstring.h"

#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

// Thrown by value when a platform operation that must throw returns instead.
struct KelUnreachable {
    KelUnreachable(const char* file, std::uint64_t line);
    KelUnreachable(const KelUnreachable& other);
    ~KelUnreachable();

    std::uint64_t iLine;
    std::string iFile;
};

KelUnreachable::KelUnreachable(const char* file, std::uint64_t line) : iLine(line), iFile(file) {
    // Written whatever the trace gate: this is an error record.
    KelLog::ErrorItem item(file, static_cast<int>(line), "KelUnreachable", KelWstring(),
                           static_cast<int>(0xC0000840u), 0);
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

// The effective log filter level from which the trace gate is open.
constexpr int kTraceGateLevel = 3;
// The exception type value of the failures this library raises.
const KelLog::Item::Type kRecoverable = static_cast<KelLog::Item::Type>(4);
constexpr int kNewStringFailed = static_cast<int>(0xC0001116u);
constexpr const KelLog::FastItem::MagicInsert* kEndMarker = nullptr;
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

// The filter is read anew at every test, so each record is decided by itself.
bool traceGateOpen() {
    return static_cast<int>(KelLog::iEffectiveLogFilter) >= kTraceGateLevel;
}

// ---- trace records --------------------------------------------------------

template <typename... Inserts>
int writeEntryRecord(const char* traceName, const Inserts&... inserts) {
    int token = 0;
    if (traceGateOpen()) {
        KelLog::FastEntryItem item(traceName, &token, true);
        (item << ... << inserts) << kEndMarker;
    }
    return token;
}

template <typename... Inserts>
void writeTraceRecord(const char* traceName, int token, const Inserts&... inserts) {
    if (traceGateOpen()) {
        KelLog::FastTraceItem item(traceName, token, true);
        (item << ... << inserts) << kEndMarker;
    }
}

template <typename Result>
void writeExitRecord(const char* traceName, int token, const Result& result) {
    if (traceGateOpen()) {
        KelLog::FastExitItem item(traceName, token, true);
        item << result << kEndMarker;
    }
}

// ---- Java strings ---------------------------------------------------------

// GetStringChars gave no characters; the JVM has normally set an exception.
struct JavaCharactersUnavailable {};

// Holds the characters of a Java string and gives them back when it goes.
class ScopedStringChars {
public:
    ScopedStringChars(JNIEnv* env, jstring text)
        : iEnv(env), iText(text), iChars(env->GetStringChars(text, nullptr)) {}
    ~ScopedStringChars() {
        if (iChars != nullptr)
            iEnv->ReleaseStringChars(iText, iChars);
    }
    ScopedStringChars(const ScopedStringChars&) = delete;
    ScopedStringChars& operator=(const ScopedStringChars&) = delete;

    const PlatformChar* units() const { return reinterpret_cast<const PlatformChar*>(iChars); }

private:
    JNIEnv* iEnv;
    jstring iText;
    const jchar* iChars;
};

// Unit for unit, with the length passed explicitly: NUL units and lone
// surrogates pass unchanged.
KelWstring javaStringToKelWstring(JNIEnv* env, jstring text) {
    int token = 0;
    if (traceGateOpen())
        token = KelLog::writeEntry(kToKelWstring);
    KelWstring result = [&] {
        // The characters are held only while they are copied.
        const ScopedStringChars chars(env, text);
        if (chars.units() == nullptr)
            throw JavaCharactersUnavailable();
        const jsize length = env->GetStringLength(text);
        return KelWstring(chars.units(), static_cast<unsigned int>(length));
    }();
    writeExitRecord(kToKelWstring, token, result);
    return result;
}

struct SourceSite {
    const char* file;
    int line;
};
#define KEL_SOURCE_SITE (SourceSite{__FILE__, __LINE__})

// Writes the raise trace record and throws the KelRecoverableException of a
// failed NewString; the site goes identically into every part of the report.
[[noreturn]] void raiseNewStringFailed(SourceSite site, int token) {
    if (traceGateOpen()) {
        KelLog::TraceItem item(kToJavaString, token);
        item << "Throwing exception" << site.file << site.line << "0xC0001116L"
             << "NewString() failed";
    }
    KelExceptionDetails details(site.file, site.line, kToJavaString, KelLog::iDefaultLogSource,
                                kNewStringFailed, token);
    details << "NewString() failed";
    {
        KelRecoverableException exception(details, kRecoverable);
        exception.throwSelf();
    }
    throw KelUnreachable(site.file, static_cast<std::uint64_t>(site.line));
}

jstring KelWstringTojavaString(JNIEnv* env, const KelWstring& text) {
    int token = 0;
    if (traceGateOpen())
        token = KelLog::writeEntry(kToJavaString);
    const jstring result = env->NewString(reinterpret_cast<const jchar*>(text.c_str()),
                                          static_cast<jsize>(text.length()));
    // The pending exception alone decides; the result itself is not tested.
    if (env->ExceptionOccurred() == nullptr) {
        if (traceGateOpen())
            KelLog::writeExit(kToJavaString, token);
        return result;
    }
    env->ExceptionDescribe();
    env->ExceptionClear();
    if (traceGateOpen())
        KelLog::writeExit(kToJavaString, token);
    raiseNewStringFailed(KEL_SOURCE_SITE, token);
}

// An optional argument stays empty when null, and then leaves no conversion records.
void convertOptional(JNIEnv* env, jstring text, KelWstring& into) {
    if (text != nullptr)
        into = javaStringToKelWstring(env, text);
}

// Describes and clears whatever the JVM left pending, so the next call starts clean.
void sweepJavaException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

// ---- the boundary ---------------------------------------------------------

// Modified UTF-8 differs from UTF-8, and the text may come from outside: keep
// the message to printable ASCII.
void copyPrintable(char* message, std::size_t size) {
    for (std::size_t i = 0; i < size && message[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if (c < 0x20 || c > 0x7E)
            message[i] = '?';
    }
}

// Raises a Java exception unless one is already pending, which is kept: it
// is the first and truest account of what went wrong.
void throwJava(JNIEnv* env, const char* className, char* message, std::size_t size) noexcept {
    if (env->ExceptionCheck())
        return;
    copyPrintable(message, size);
    const jclass type = env->FindClass(className);
    if (type != nullptr)
        env->ThrowNew(type, message);
}

// Turns the exception in flight, which ended `javaMethod`, into a pending
// Java exception. Allocates nothing, so it cannot fail while it reports a
// failure.
void reportCurrentException(JNIEnv* env, const char* javaMethod) noexcept {
    char message[512];
    try {
        throw;
    } catch (const KelRecoverableException& failure) {
        describeRecoverableFailure(failure, javaMethod, message, sizeof message);
        throwJava(env, "java/lang/RuntimeException", message, sizeof message);
    } catch (const KelUnreachable& failure) {
        std::snprintf(message, sizeof message, "0xC0000840 KelUnreachable thrown at %s:%llu",
                      failure.iFile.c_str(), static_cast<unsigned long long>(failure.iLine));
        throwJava(env, "java/lang/RuntimeException", message, sizeof message);
    } catch (const JavaCharactersUnavailable&) {
        std::snprintf(message, sizeof message, "GetStringChars() gave no characters");
        throwJava(env, "java/lang/OutOfMemoryError", message, sizeof message);
    } catch (const std::bad_alloc&) {
        std::snprintf(message, sizeof message, "native memory exhausted");
        throwJava(env, "java/lang/OutOfMemoryError", message, sizeof message);
    } catch (const std::exception& failure) {
        std::snprintf(message, sizeof message, "%s", failure.what());
        throwJava(env, "java/lang/RuntimeException", message, sizeof message);
    } catch (...) {
        std::snprintf(message, sizeof message, "unknown native exception");
        throwJava(env, "java/lang/RuntimeException", message, sizeof message);
    }
}

// Runs the work of the native method `javaMethod`. Whatever it raises becomes
// a pending Java exception and the method answers `failed` (false or null).
template <typename Result, typename Work>
Result callGuarded(JNIEnv* env, const char* javaMethod, Result failed, Work work) noexcept {
    try {
        return work();
    } catch (...) {
        reportCurrentException(env, javaMethod);
        return failed;
    }
}

// Required arguments are refused before any conversion, platform call or record.
bool refusedAsNull(JNIEnv* env, jstring argument, const char* message) {
    if (argument != nullptr)
        return false;
    const jclass type = env->FindClass("java/lang/NullPointerException");
    if (type != nullptr)
        env->ThrowNew(type, message);
    return true;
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
            empty, resource, true, false, false);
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
    sweepJavaException(env);
    jobjectArray array = nullptr;
    if (stringClass != nullptr && answer.size() <= kMostPairs) {
        array = env->NewObjectArray(static_cast<jsize>(2 * answer.size()), stringClass, nullptr);
        sweepJavaException(env);
    }
    if (array == nullptr) {
        if (traceGateOpen())
            KelLog::writeExit(kProcessWebByPassRequest, token);
        return nullptr;
    }
    // Element references stay local to the call; the JVM frees them on return.
    jsize index = 0;
    for (const auto& entry : answer) {
        env->SetObjectArrayElement(array, index, KelWstringTojavaString(env, entry.first));
        sweepJavaException(env);
        env->SetObjectArrayElement(array, index + 1, KelWstringTojavaString(env, entry.second));
        sweepJavaException(env);
        index += 2;
    }
    if (traceGateOpen())
        KelLog::writeExit(kProcessWebByPassRequest, token);
    return array;
}

}  // namespace

// ---- exports ----------------------------------------------------------------

JNIEXPORT jstring JNICALL Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole(
    JNIEnv* env, jobject, jstring data, jstring userName) {
    if (refusedAsNull(env, data, "getWebUserRole: data is null") ||
        refusedAsNull(env, userName, "getWebUserRole: userName is null"))
        return nullptr;
    return callGuarded(env, "getWebUserRole", jstring(nullptr),
                       [&] { return getWebUserRole(env, data, userName); });
}

JNIEXPORT jboolean JNICALL
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized(
    JNIEnv* env, jobject, jstring first, jstring second, jstring third, jstring fourth) {
    if (refusedAsNull(env, first, "_isBrokerEGReadAuthorized: first is null") ||
        refusedAsNull(env, second, "_isBrokerEGReadAuthorized: second is null"))
        return JNI_FALSE;
    return callGuarded(env, "_isBrokerEGReadAuthorized", jboolean(JNI_FALSE),
                       [&] { return isBrokerEGReadAuthorized(env, first, second, third, fourth); });
}

JNIEXPORT jboolean JNICALL
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized(
    JNIEnv* env, jobject, jstring resource) {
    if (refusedAsNull(env, resource, "_isDataCaptureReadAuthorized: resource is null"))
        return JNI_FALSE;
    return callGuarded(env, "_isDataCaptureReadAuthorized", jboolean(JNI_FALSE),
                       [&] { return isDataCaptureReadAuthorized(env, resource); });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest(
    JNIEnv* env, jobject, jint requestType, jstring first, jstring second, jstring third) {
    if (refusedAsNull(env, first, "_processWebByPassRequest: first is null") ||
        refusedAsNull(env, second, "_processWebByPassRequest: second is null"))
        return nullptr;
    return callGuarded(env, "_processWebByPassRequest", jobjectArray(nullptr), [&] {
        return processWebByPassRequest(env, requestType, first, second, third);
    });
}
