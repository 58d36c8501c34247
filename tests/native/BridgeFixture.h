// The fixture of the native tests: the stand-ins reset and instrumented for
// each test, a fake JNIEnv, the four exports called through it, and a compact
// way to compare captured records with a table.
//
//   TEST_F(BridgeTest, ...) {
//       const jboolean answer = isDataCaptureReadAuthorized(java(KELW("r")));
//       EXPECT_EQ(describe({{"FastEntry", kIsDataCaptureReadAuthorized, 1,
//                            {wide(KELW("r")), end()}}, ...}),
//                 capturedRecords());
//   }
//
// Tokens in a table are labels: 0 is the token 0, and equal non-zero labels
// stand for one and the same non-zero token, distinct labels for distinct ones.
#pragma once

#include "FakeJni.h"
#include "KelStandinControl.h"
#include "KelSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bridgetest {

using kelstandin::Insert;
using kelstandin::Units;

// Units in double quotes, printable ASCII as it is and every other unit as \uXXXX.
std::string quoted(const Units& units);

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

// ---- expected inserts ----
Insert wide(const Units& units);
Insert text(const char* value);
Insert flag(bool value);
Insert number(int value);
Insert unsigned64(std::uint64_t value);
Insert stdString(const std::string& value);
Insert end();

struct ExpectedRecord {
    std::string kind;  // as kelstandin::Record::kind
    std::string function;
    int token;  // a label, see above
    std::vector<Insert> inserts;
    int message = 0;  // Error and Exception records only
};

// One line per record: kind, function, token label, message number (Error
// and Exception records), inserts. Units outside printable ASCII show as \uXXXX.
std::vector<std::string> describe(const std::vector<kelstandin::Record>& records);
std::vector<std::string> describe(const std::vector<ExpectedRecord>& records);
std::string describe(const Insert& insert);

// The call records of the conversion of `units`, with its own token label.
std::vector<ExpectedRecord> toKelWstringRecords(int token, const Units& units);

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void openTraceGate() { kelstandin::setLogFilter(KelLog::kTrace); }
    static void closeTraceGate() { kelstandin::setLogFilter(KelLog::kWarning); }

    jstring java(const Units& units) { return iJni.newString(units); }
    // The records written since the last call, described.
    static std::vector<std::string> capturedRecords() {
        return describe(kelstandin::takeRecords());
    }

    jboolean isBrokerEGReadAuthorized(jstring first, jstring second, jstring third, jstring fourth);
    jboolean isDataCaptureReadAuthorized(jstring resource);
    jstring getWebUserRole(jstring data, jstring userName);
    jobjectArray processWebByPassRequest(jint type, jstring first, jstring second, jstring third);

    FakeJni iJni;

private:
    long iLiveStringsAtStart = 0;
    int iFilterAtStart = 0;
};

}  // namespace bridgetest
