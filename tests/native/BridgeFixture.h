// The fixture of the native tests: the stand-ins reset and instrumented for
// each test, a fake JNIEnv, the four exports called through it, a compact way
// to compare captured records with a table, and the naming of table rows.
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
#include "NativeMethods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bridgetest {

using kelstandin::Insert;
using kelstandin::Units;

// Units in double quotes, printable ASCII as it is and every other unit as \uXXXX.
std::string quoted(const Units& units);

// A row of a table of cases: GoogleTest prints it by its name, and CaseName()
// names its test after it.
//
//   struct RoleCase : NamedCase { Units userName; ... };
//   INSTANTIATE_TEST_SUITE_P(Outcomes, WebUserRoleTest,
//                            ::testing::Values(RoleCase{{"UserRole"}, kAlice, ...}), CaseName());
struct NamedCase {
    const char* name;

    friend std::ostream& operator<<(std::ostream& out, const NamedCase& row) {
        return out << row.name;
    }
};

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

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
// A Java string as a wide insert of its units is described, a null one as "null".
std::string describeString(const FakeJni& jni, jobject string);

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

    Answer call(Method method, const std::vector<jstring>& strings, jint requestType = 0) {
        return callNativeMethod(&iJni, method, strings, requestType);
    }
    jboolean isBrokerEGReadAuthorized(jstring first, jstring second, jstring third,
                                      jstring fourth) {
        return call(Method::BrokerEGRead, {first, second, third, fourth}).flag;
    }
    jboolean isDataCaptureReadAuthorized(jstring resource) {
        return call(Method::DataCaptureRead, {resource}).flag;
    }
    jstring getWebUserRole(jstring data, jstring userName) {
        return static_cast<jstring>(call(Method::WebUserRole, {data, userName}).object);
    }
    jobjectArray processWebByPassRequest(jint type, jstring first, jstring second, jstring third) {
        return static_cast<jobjectArray>(
            call(Method::WebByPassRequest, {first, second, third}, type).object);
    }

    FakeJni iJni;

private:
    long iLiveStringsAtStart = 0;
    int iFilterAtStart = 0;
};

}  // namespace bridgetest
