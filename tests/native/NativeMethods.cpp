/*
 * Maps each Method value to its names, argument counts and answer kind, and makes the matching JNI
 * call. A caller sizes its string list to requiredStrings plus optionalStrings, passes it to
 * callNativeMethod, then uses answersBoolean to know which field of the Answer to read. The
 * functions keep no state, but their switches and comparisons must agree for each method, so a
 * change to one export's arguments touches several of them.
 */
#include "NativeMethods.h"

#include "com_tevo_broker_config_webadmin_WebAdminBrokerProxy.h"

namespace bridgetest {

const char* traceNameOf(Method method) {
    switch (method) {
        case Method::BrokerEGRead: return kIsBrokerEGReadAuthorized;
        case Method::DataCaptureRead: return kIsDataCaptureReadAuthorized;
        case Method::WebUserRole: return kGetWebUserRole;
        case Method::WebByPassRequest: return kProcessWebByPassRequest;
    }
    return "";
}

// These differ from the exported symbols because JNI writes an underscore in a Java name as _1:
// _processWebByPassRequest is exported with the ending __1processWebByPassRequest.
const char* javaNameOf(Method method) {
    switch (method) {
        case Method::BrokerEGRead: return "_isBrokerEGReadAuthorized";
        case Method::DataCaptureRead: return "_isDataCaptureReadAuthorized";
        case Method::WebUserRole: return "getWebUserRole";
        case Method::WebByPassRequest: return "_processWebByPassRequest";
    }
    return "";
}

bool answersBoolean(Method method) {
    return method == Method::BrokerEGRead || method == Method::DataCaptureRead;
}

// Together with optionalStrings this must equal the number of strings the dispatcher reads:
// BrokerEGRead gives 2 + 2 = 4, for at(0) to at(3).
std::size_t requiredStrings(Method method) {
    return method == Method::DataCaptureRead ? 1 : 2;
}

std::size_t optionalStrings(Method method) {
    switch (method) {
        case Method::BrokerEGRead: return 2;
        case Method::WebByPassRequest: return 1;
        case Method::DataCaptureRead:
        case Method::WebUserRole: return 0;
    }
    return 0;
}

Answer callNativeMethod(JNIEnv* env, Method method, const std::vector<jstring>& strings,
                        jint requestType) {
    // at(): a test that gives too few strings fails, rather than reading past them.
    Answer answer;
    // An omitted optional string still needs a null element, since at() throws std::out_of_range
    // before the export is entered. Surplus strings are ignored, and the Answer field not assigned
    // keeps its default.
    switch (method) {
        case Method::BrokerEGRead:
            answer.flag =
                Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isBrokerEGReadAuthorized(
                    env, nullptr, strings.at(0), strings.at(1), strings.at(2), strings.at(3));
            break;
        case Method::DataCaptureRead:
            answer.flag =
                Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1isDataCaptureReadAuthorized(
                    env, nullptr, strings.at(0));
            break;
        case Method::WebUserRole:
            answer.object = Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy_getWebUserRole(
                env, nullptr, strings.at(0), strings.at(1));
            break;
        case Method::WebByPassRequest:
            answer.object =
                Java_com_tevo_broker_config_webadmin_WebAdminBrokerProxy__1processWebByPassRequest(
                    env, nullptr, requestType, strings.at(0), strings.at(1), strings.at(2));
            break;
    }
    return answer;
}

}  // namespace bridgetest
