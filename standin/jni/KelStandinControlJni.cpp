// Native methods of com.tevo.broker.standin.StandinControl: the stand-ins'
// control API, for tests and tools that run in a JVM. Test-only.
//
// Strings cross unit for unit (GetStringChars/NewString with explicit
// lengths). Every method runs inside `withinControlBoundary`, so no C++ exception reaches
// the JVM, and every local reference made in a loop is deleted in the loop,
// so no call outgrows the JVM's local reference capacity.
#include "com_tevo_broker_standin_StandinControl.h"

#include "KelHeldStandardError.h"
#include "KelJniBoundary.h"
#include "KelLocalRef.h"
#include "KelScopedStringChars.h"
#include "KelStandinControl.h"
#include "KelThrow.h"

#include <jni.h>

#include <exception>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using kelstandin::Op;
using kelstandin::Units;

namespace {

// A Java exception is pending already; the method only has to return.
struct JavaExceptionPending {};

// The Java exception to raise for a refused call.
struct Refusal {
    const char* className;
    std::string message;
};

Refusal nullArgument(const std::string& name) {
    return {"java/lang/NullPointerException", name + " is null"};
}

Refusal badArgument(const std::string& message) {
    return {"java/lang/IllegalArgumentException", message};
}

// A local reference the JVM gave; a null one means that it has raised, which
// the control boundary then reports.
template <typename Reference>
KelLocalRef<Reference> checkedRef(JNIEnv* env, Reference reference) {
    if (reference == nullptr)
        throw JavaExceptionPending();
    return KelLocalRef<Reference>(env, reference);
}

void checkNoJavaException(JNIEnv* env) {
    if (env->ExceptionCheck())
        throw JavaExceptionPending();
}

Units unitsOf(JNIEnv* env, jstring text, const char* name) {
    if (text == nullptr)
        throw nullArgument(name);
    const KelScopedStringChars chars(env, text);
    if (chars.get() == nullptr)
        throw JavaExceptionPending();
    return Units(reinterpret_cast<const KelWchar*>(chars.get()),
                 static_cast<std::size_t>(chars.size()));
}

// A file name for the C library: the units as UTF-8.
std::string pathOf(JNIEnv* env, jstring text, const char* name) {
    return kelstandin::toUtf8(unitsOf(env, text, name));
}

jstring newJavaString(JNIEnv* env, const Units& units) {
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

KelLocalRef<jobjectArray> newStringArray(JNIEnv* env, const std::vector<Units>& strings) {
    const auto stringClass = checkedRef(env, env->FindClass("java/lang/String"));
    auto array = checkedRef(
        env, env->NewObjectArray(static_cast<jsize>(strings.size()), stringClass.get(), nullptr));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const auto element = checkedRef(env, newJavaString(env, strings[i]));
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), element.get());
        checkNoJavaException(env);
    }
    return array;
}

// Raises the Java exception with the message as it is (a file name, say).
void raise(JNIEnv* env, const char* className, const std::string& message) {
    const Units text = kelstandin::fromUtf8(message);
    kelThrowExactText(env, className, reinterpret_cast<const jchar*>(text.data()),
                      static_cast<jsize>(text.size()));
}

// Tells the C++ exception in flight in Java; nothing is pending yet.
void reportControlFailure(JNIEnv* env) noexcept {
    try {
        try {
            throw;
        } catch (const JavaExceptionPending&) {
        } catch (const Refusal& refusal) {
            raise(env, refusal.className, refusal.message);
        } catch (const std::bad_alloc&) {
            raise(env, "java/lang/OutOfMemoryError", "stand-in control: native memory exhausted");
        } catch (const std::exception& failure) {
            raise(env, "java/lang/RuntimeException", failure.what());
        } catch (...) {
            raise(env, "java/lang/RuntimeException", "stand-in control: unknown native exception");
        }
    } catch (...) {
        // Building the message failed; an exception without a message will do.
        if (!env->ExceptionCheck())
            kelThrowByName(env, "java/lang/OutOfMemoryError", "");
    }
}

// Every native method runs its work inside the one JNI boundary, which
// answers a zero or null result when the work raised.
template <typename Work>
auto withinControlBoundary(JNIEnv* env, Work work) noexcept -> decltype(work()) {
    typedef decltype(work()) Result;
    if constexpr (std::is_void_v<Result>) {
        kelWithinJniBoundary(
            env, 0,
            [&] {
                work();
                return 0;
            },
            reportControlFailure);
    } else {
        return kelWithinJniBoundary(env, Result(), work, reportControlFailure);
    }
}

// The stand-ins' operations under the names of their enumerators.
struct NamedOp {
    const char* name;
    Op op;
};

constexpr NamedOp kOps[] = {
#define KEL_STANDIN_OP_NAMED(enumerator, platformName) {#enumerator, Op::enumerator},
    KEL_STANDIN_OPS(KEL_STANDIN_OP_NAMED)
#undef KEL_STANDIN_OP_NAMED
};

Op opNamed(const Units& name) {
    for (const NamedOp& entry : kOps) {
        if (kelstandin::fromUtf8(entry.name) == name)
            return entry.op;
    }
    throw badArgument("no stand-in operation is named '" + kelstandin::toUtf8(name) + "'");
}

const char* nameOf(Op op) {
    for (const NamedOp& entry : kOps) {
        if (entry.op == op)
            return entry.name;
    }
    return kelstandin::opName(op);
}

kelstandin::Sink sinkNamed(const Units& kind) {
    if (kind == kelstandin::fromUtf8("stderr"))
        return kelstandin::Sink::StandardError;
    if (kind == kelstandin::fromUtf8("file"))
        return kelstandin::Sink::File;
    if (kind == kelstandin::fromUtf8("discard"))
        return kelstandin::Sink::Discard;
    throw badArgument("sink kind '" + kelstandin::toUtf8(kind) +
                      "' is none of \"stderr\", \"file\", \"discard\"");
}

// Array elements are fetched one at a time and let go at once.
Units elementUnits(JNIEnv* env, jobjectArray array, jsize index) {
    const jobject element = env->GetObjectArrayElement(array, index);
    checkNoJavaException(env);
    if (element == nullptr)
        throw nullArgument("keysAndValues[" + std::to_string(index) + "]");
    const auto text = checkedRef(env, static_cast<jstring>(element));
    return unitsOf(env, text.get(), "keysAndValues");
}

std::vector<std::pair<Units, Units>> pairsOf(JNIEnv* env, jobjectArray keysAndValues) {
    if (keysAndValues == nullptr)
        throw nullArgument("keysAndValues");
    const jsize length = env->GetArrayLength(keysAndValues);
    if (length % 2 != 0)
        throw badArgument("keysAndValues holds " + std::to_string(length) +
                          " strings, not key/value pairs");
    std::vector<std::pair<Units, Units>> pairs;
    pairs.reserve(static_cast<std::size_t>(length / 2));
    for (jsize i = 0; i < length; i += 2) {
        Units key = elementUnits(env, keysAndValues, i);
        pairs.emplace_back(std::move(key), elementUnits(env, keysAndValues, i + 1));
    }
    return pairs;
}

KelLocalRef<jbooleanArray> newBooleanArray(JNIEnv* env, const std::vector<bool>& flags) {
    auto array = checkedRef(env, env->NewBooleanArray(static_cast<jsize>(flags.size())));
    const std::vector<jboolean> values(flags.begin(), flags.end());
    if (!values.empty()) {
        env->SetBooleanArrayRegion(array.get(), 0, static_cast<jsize>(values.size()),
                                   values.data());
        checkNoJavaException(env);
    }
    return array;
}

constexpr const char kCallClass[] = "com/tevo/broker/standin/StandinControl$Call";
constexpr const char kCallConstructor[] = "(Ljava/lang/String;[Ljava/lang/String;[ZJ)V";

jobjectArray newCallArray(JNIEnv* env, const std::vector<kelstandin::Call>& calls) {
    const auto callClass = checkedRef(env, env->FindClass(kCallClass));
    const jmethodID constructor = env->GetMethodID(callClass.get(), "<init>", kCallConstructor);
    checkNoJavaException(env);
    auto array = checkedRef(
        env, env->NewObjectArray(static_cast<jsize>(calls.size()), callClass.get(), nullptr));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const kelstandin::Call& call = calls[i];
        const auto op = checkedRef(env, env->NewStringUTF(nameOf(call.op)));
        const auto strings = newStringArray(env, call.strings);
        const auto flags = newBooleanArray(env, call.flags);
        const auto element =
            checkedRef(env, env->NewObject(callClass.get(), constructor, op.get(), strings.get(),
                                           flags.get(), static_cast<jlong>(call.number)));
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), element.get());
        checkNoJavaException(env);
    }
    return array.release();
}

}  // namespace

// ---- exports ----------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_loadConfig(JNIEnv* env, jclass,
                                                                              jstring path) {
    withinControlBoundary(env, [&] {
        std::string error;
        if (!kelstandin::loadConfig(pathOf(env, path, "path"), &error))
            throw badArgument(error);
    });
}

JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_standin_StandinControl_sectionInOtherCase(
    JNIEnv* env, jclass, jstring section) {
    return withinControlBoundary(env, [&]() -> jobjectArray {
        const auto name =
            kelstandin::sectionInOtherCase(kelstandin::toUtf8(unitsOf(env, section, "section")));
        if (!name)
            return nullptr;
        return newStringArray(env, {kelstandin::fromUtf8(name->spelling),
                                    kelstandin::fromUtf8(std::to_string(name->line)),
                                    kelstandin::fromUtf8(std::to_string(name->column))})
            .release();
    });
}

JNIEXPORT void JNICALL
Java_com_tevo_broker_standin_StandinControl_forgoEnvironmentConfig(JNIEnv* env, jclass) {
    withinControlBoundary(env, [] { kelstandin::forgoEnvironmentConfig(); });
}

JNIEXPORT jboolean JNICALL
Java_com_tevo_broker_standin_StandinControl_holdStandardError(JNIEnv* env, jclass) {
    return withinControlBoundary(
        env, [] { return kelstandin::holdStandardError() ? JNI_TRUE : JNI_FALSE; });
}

JNIEXPORT jstring JNICALL
Java_com_tevo_broker_standin_StandinControl_releaseStandardError(JNIEnv* env, jclass) {
    return withinControlBoundary(env, [&] {
        return checkedRef(env, newJavaString(
                                   env, kelstandin::fromUtf8(kelstandin::releaseStandardError())))
            .release();
    });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tevo_broker_standin_StandinControl_takeEnvironmentConfig(JNIEnv* env, jclass) {
    return withinControlBoundary(env, [&]() -> jobjectArray {
        const kelstandin::EnvironmentConfig config = kelstandin::takeEnvironmentConfig();
        if (!config.named)
            return nullptr;
        return newStringArray(
                   env, {kelstandin::fromUtf8(config.path), kelstandin::fromUtf8(config.error)})
            .release();
    });
}

JNIEXPORT jlong JNICALL Java_com_tevo_broker_standin_StandinControl_parseInt32(JNIEnv* env, jclass,
                                                                               jstring text) {
    return withinControlBoundary(env, [&]() -> jlong {
        int value = 0;
        return kelstandin::parseInt32(kelstandin::toUtf8(unitsOf(env, text, "text")), value)
                   ? value
                   : std::numeric_limits<jlong>::min();
    });
}

JNIEXPORT jint JNICALL Java_com_tevo_broker_standin_StandinControl_logFilter(JNIEnv* env, jclass) {
    return withinControlBoundary(env, [] { return static_cast<jint>(kelstandin::logFilter()); });
}

JNIEXPORT jstring JNICALL Java_com_tevo_broker_standin_StandinControl_logFilterSetting(JNIEnv* env,
                                                                                       jclass) {
    return withinControlBoundary(env, [&] {
        return checkedRef(env,
                          newJavaString(env, kelstandin::fromUtf8(kelstandin::logFilterSetting())))
            .release();
    });
}

JNIEXPORT jstring JNICALL Java_com_tevo_broker_standin_StandinControl_sinkDescription(JNIEnv* env,
                                                                                      jclass) {
    return withinControlBoundary(env, [&] {
        return checkedRef(env,
                          newJavaString(env, kelstandin::fromUtf8(kelstandin::sinkDescription())))
            .release();
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_holdNotices(JNIEnv* env, jclass,
                                                                               jboolean on) {
    withinControlBoundary(env, [&] { kelstandin::holdNotices(on == JNI_TRUE); });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tevo_broker_standin_StandinControl_takeHeldNotices(JNIEnv* env, jclass) {
    return withinControlBoundary(env, [&] {
        std::vector<Units> lines;
        for (const std::string& line : kelstandin::takeHeldNotices())
            lines.push_back(kelstandin::fromUtf8(line));
        return newStringArray(env, lines).release();
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_setLogFilter(JNIEnv* env, jclass,
                                                                                jint level) {
    withinControlBoundary(env, [&] { kelstandin::setLogFilter(level); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_captureRecords(JNIEnv* env,
                                                                                  jclass,
                                                                                  jboolean on) {
    withinControlBoundary(env, [&] { kelstandin::captureRecords(on == JNI_TRUE); });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tevo_broker_standin_StandinControl_takeRecordLines(JNIEnv* env, jclass) {
    return withinControlBoundary(env, [&] {
        std::vector<Units> lines;
        for (const kelstandin::Record& record : kelstandin::takeRecords())
            lines.push_back(kelstandin::fromUtf8(record.text));
        return newStringArray(env, lines).release();
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_setSink(JNIEnv* env, jclass,
                                                                           jstring kind,
                                                                           jstring path) {
    withinControlBoundary(env, [&] {
        const kelstandin::Sink sink = sinkNamed(unitsOf(env, kind, "kind"));
        kelstandin::setSink(
            sink, sink == kelstandin::Sink::File ? pathOf(env, path, "path") : std::string());
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_clearUsers(JNIEnv* env, jclass) {
    withinControlBoundary(env, [&] { kelstandin::clearUsers(); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_setUserValue(
    JNIEnv* env, jclass, jstring section, jstring user, jstring key, jstring value) {
    withinControlBoundary(env, [&] {
        kelstandin::setUserValue(unitsOf(env, section, "section"), unitsOf(env, user, "user"),
                                 unitsOf(env, key, "key"), unitsOf(env, value, "value"));
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_setMissValue(JNIEnv* env, jclass,
                                                                                jstring value) {
    withinControlBoundary(env, [&] {
        if (value == nullptr) {
            kelstandin::setMissValue(nullptr);
        } else {
            const Units units = unitsOf(env, value, "value");
            kelstandin::setMissValue(&units);
        }
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_clearPolicy(JNIEnv* env,
                                                                               jclass) {
    withinControlBoundary(env, [&] { kelstandin::clearPolicy(); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_grantBrokerEGRead(
    JNIEnv* env, jclass, jstring broker, jstring executionGroup, jstring user, jstring role) {
    withinControlBoundary(env, [&] {
        kelstandin::grantBrokerEGRead(unitsOf(env, broker, "broker"),
                                      unitsOf(env, executionGroup, "executionGroup"),
                                      unitsOf(env, user, "user"), unitsOf(env, role, "role"));
    });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_grantDataCaptureRead(
    JNIEnv* env, jclass, jstring resource) {
    withinControlBoundary(
        env, [&] { kelstandin::grantDataCaptureRead(unitsOf(env, resource, "resource")); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_setBypassAnswer(
    JNIEnv* env, jclass, jint type, jobjectArray keysAndValues) {
    withinControlBoundary(env,
                          [&] { kelstandin::setBypassAnswer(type, pairsOf(env, keysAndValues)); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_clearBypassAnswers(JNIEnv* env,
                                                                                      jclass) {
    withinControlBoundary(env, [&] { kelstandin::clearBypassAnswers(); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_setInstrumented(JNIEnv* env,
                                                                                   jclass,
                                                                                   jboolean on) {
    withinControlBoundary(env, [&] { kelstandin::setInstrumented(on == JNI_TRUE); });
}

JNIEXPORT jlong JNICALL Java_com_tevo_broker_standin_StandinControl_liveStrings(JNIEnv* env,
                                                                                jclass) {
    return withinControlBoundary(env,
                                 [&] { return static_cast<jlong>(kelstandin::liveStrings()); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_failOp(JNIEnv* env, jclass,
                                                                          jstring opName,
                                                                          jint occurrence) {
    withinControlBoundary(
        env, [&] { kelstandin::failOp(opNamed(unitsOf(env, opName, "opName")), occurrence); });
}

JNIEXPORT void JNICALL Java_com_tevo_broker_standin_StandinControl_resetInstrumentation(JNIEnv* env,
                                                                                        jclass) {
    withinControlBoundary(env, [&] { kelstandin::resetInstrumentation(); });
}

JNIEXPORT jobjectArray JNICALL Java_com_tevo_broker_standin_StandinControl_takeCalls(JNIEnv* env,
                                                                                     jclass) {
    return withinControlBoundary(env, [&] { return newCallArray(env, kelstandin::takeCalls()); });
}
