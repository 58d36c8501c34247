// The four native methods as every test calls them: one enum, their trace
// names and argument counts, and one dispatcher over the exports, shared by
// the fixture, the fault sweep and the fuzz target.
//
//   const Answer answer = callNativeMethod(&jni, Method::DataCaptureRead, {resource});
//   EXPECT_EQ(answer.flag, JNI_TRUE);
//
// Strings are given in Java argument order, the required ones first, a null
// jstring standing for a Java null.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bridgetest {

enum class Method { BrokerEGRead, DataCaptureRead, WebUserRole, WebByPassRequest };
constexpr Method kMethods[] = {Method::BrokerEGRead, Method::DataCaptureRead, Method::WebUserRole,
                               Method::WebByPassRequest};
constexpr int kMethodCount = sizeof kMethods / sizeof kMethods[0];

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

const char* traceNameOf(Method method);
// The Java method's own name, as the boundary's messages give it.
const char* javaNameOf(Method method);
bool answersBoolean(Method method);
std::size_t requiredStrings(Method method);
std::size_t optionalStrings(Method method);

// What a native method gave: `flag` for the two queries, `object` (a string
// or an array) for the others.
struct Answer {
    jboolean flag = JNI_FALSE;
    jobject object = nullptr;
};

// Calls the export of `method`; `requestType` is the bypass request's alone.
Answer callNativeMethod(JNIEnv* env, Method method, const std::vector<jstring>& strings,
                        jint requestType = 0);

}  // namespace bridgetest
