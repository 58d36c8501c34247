// The deployment stand-in: a security manager that grants only what its
// policy names, and a cache that answers bypass requests from a script.
#include "KelDeploy.h"

#include "KelPublished.h"
#include "KelRecords.h"
#include "KelUnits.h"

#include <array>
#include <map>
#include <set>
#include <tuple>
#include <utility>

using kelstandin::Op;
using kelstandin::stringOf;
using kelstandin::Units;
using kelstandin::unitsOf;
using kelstandin::viewOf;

namespace {

// The four strings of a broker and execution group query: broker, execution
// group, user, role.
typedef std::array<Units, 4> Query;

struct Policy {
    std::set<Query> brokerEGRead;
    std::set<Units, std::less<>> dataCaptureRead;
    std::map<int, std::vector<std::pair<Units, Units>>> bypassAnswers;
};

// Edited by the control functions, read by queries. Made on first use,
// whichever library function uses it first, and never destroyed: JVM daemon
// threads may still be inside a call while the process exits.
kelstandin::Published<Policy>& currentPolicy() {
    static auto* const policy = new kelstandin::Published<Policy>();
    return *policy;
}

// What the environment configures comes first, so that an edit made
// afterwards applies to it.
template <typename Change>
void editPolicy(Change change) {
    kelstandin::loadEnvironmentOnce();
    currentPolicy().edit(change);
}

// The arguments that make a KelWstring of the units.
std::tuple<const KelWchar*, unsigned int> argumentsOf(const Units& units) {
    return {units.data(), static_cast<unsigned int>(units.size())};
}

}  // namespace

namespace kelstandin {

void clearPolicy() {
    editPolicy([](Policy& policy) {
        policy.brokerEGRead.clear();
        policy.dataCaptureRead.clear();
    });
}

void grantBrokerEGRead(const Units& broker, const Units& executionGroup, const Units& user,
                       const Units& role) {
    editPolicy([&](Policy& policy) {
        policy.brokerEGRead.insert({broker, executionGroup, user, role});
    });
}

void grantDataCaptureRead(const Units& resource) {
    editPolicy([&](Policy& policy) { policy.dataCaptureRead.insert(resource); });
}

void setBypassAnswer(int type, const std::vector<std::pair<Units, Units>>& entries) {
    editPolicy([&](Policy& policy) { policy.bypassAnswers[type] = entries; });
}

void clearBypassAnswers() {
    editPolicy([](Policy& policy) { policy.bypassAnswers.clear(); });
}

void replacePolicy(const PolicyScript& script) {
    editPolicy([&](Policy& policy) {
        policy.brokerEGRead =
            std::set<Query>(script.brokerEGRead.begin(), script.brokerEGRead.end());
        policy.dataCaptureRead = std::set<Units, std::less<>>(script.dataCaptureRead.begin(),
                                                              script.dataCaptureRead.end());
        policy.bypassAnswers = script.bypassAnswers;
    });
}

}  // namespace kelstandin

KelDeployManagerSecurityManager::KelDeployManagerSecurityManager() = default;

KelDeployManagerSecurityManager* KelDeployManagerSecurityManager::instance() {
    kelstandin::supportPoint(Op::SecurityManagerInstance);
    static KelDeployManagerSecurityManager manager;
    return &manager;
}

bool KelDeployManagerSecurityManager::isBrokerEGReadAuthorized(KelWstring broker,
                                                               KelWstring executionGroup,
                                                               KelWstring user, KelWstring role) {
    kelstandin::supportPoint(Op::IsBrokerEGReadAuthorized);
    if (kelstandin::instrumented())
        kelstandin::recordCall(
            {Op::IsBrokerEGReadAuthorized,
             {unitsOf(broker), unitsOf(executionGroup), unitsOf(user), unitsOf(role)},
             {}});
    const Query query{unitsOf(broker), unitsOf(executionGroup), unitsOf(user), unitsOf(role)};
    return currentPolicy().read()->brokerEGRead.count(query) != 0;
}

bool KelDeployManagerSecurityManager::getDataAuthorization(const KelWstring& broker,
                                                           const KelWstring& resource, bool read,
                                                           bool write, bool administer) {
    kelstandin::supportPoint(Op::GetDataAuthorization);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::GetDataAuthorization,
                                {unitsOf(broker), unitsOf(resource)},
                                {read, write, administer}});
    // Only reading is ever granted.
    const auto policy = currentPolicy().read();
    return read && !write && !administer && policy->dataCaptureRead.count(viewOf(resource)) != 0;
}

KelDeployManagerCache::KelDeployManagerCache() = default;

KelDeployManagerCache* KelDeployManagerCache::getKelDeployManagerCache() {
    kelstandin::supportPoint(Op::CacheInstance);
    static KelDeployManagerCache cache;
    return &cache;
}

void KelDeployManagerCache::processWebByPassRequest(webBypassRequestType type, KelWstring first,
                                                    KelWstring second,
                                                    std::map<KelWstring, KelWstring>& answer,
                                                    KelWstring third) {
    kelstandin::supportPoint(Op::ProcessWebByPassRequest);
    if (kelstandin::instrumented()) {
        kelstandin::Call call{
            Op::ProcessWebByPassRequest, {unitsOf(first), unitsOf(second), unitsOf(third)}, {}};
        call.number = static_cast<long long>(type);
        kelstandin::recordCall(std::move(call));
    }
    const auto policy = currentPolicy().read();
    const auto script = policy->bypassAnswers.find(static_cast<int>(type));
    if (script == policy->bypassAnswers.end())
        return;
    // Each key and value is made in its node, from its units.
    for (const auto& entry : script->second) {
        const auto placed = answer.emplace(std::piecewise_construct, argumentsOf(entry.first),
                                           argumentsOf(entry.second));
        // A key given twice keeps the value given last.
        if (!placed.second)
            placed.first->second = stringOf(entry.second);
    }
}
