// The deployment stand-in: a security manager that grants only what its
// policy names, and a cache that answers bypass requests from a script.
#include "KelDeploy.h"

#include "KelRecords.h"

#include <atomic>
#include <memory>
#include <set>
#include <vector>

using kelstandin::Op;
using kelstandin::Units;

namespace {

struct Policy {
    std::set<std::vector<Units>> brokerEGRead;
    std::set<Units> dataCaptureRead;
    std::map<int, std::vector<std::pair<Units, Units>>> bypassAnswers;
};

// Replaced whole by the control functions, read without a lock by queries.
// Made on first use: the configuration file may be read at load time.
std::atomic<const Policy*>& currentPolicy() {
    static std::atomic<const Policy*> policy{new Policy()};
    return policy;
}

std::unique_ptr<Policy> editablePolicy() {
    return std::make_unique<Policy>(*currentPolicy().load());
}

void publish(std::unique_ptr<Policy> policy) {
    delete currentPolicy().exchange(policy.release());
}

Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
}

}  // namespace

namespace kelstandin {

void clearPolicy() {
    auto policy = editablePolicy();
    policy->brokerEGRead.clear();
    policy->dataCaptureRead.clear();
    publish(std::move(policy));
}

void grantBrokerEGRead(const Units& broker, const Units& executionGroup, const Units& user,
                       const Units& role) {
    auto policy = editablePolicy();
    policy->brokerEGRead.insert({broker, executionGroup, user, role});
    publish(std::move(policy));
}

void grantDataCaptureRead(const Units& resource) {
    auto policy = editablePolicy();
    policy->dataCaptureRead.insert(resource);
    publish(std::move(policy));
}

void setBypassAnswer(int type, const std::vector<std::pair<Units, Units>>& entries) {
    auto policy = editablePolicy();
    policy->bypassAnswers[type] = entries;
    publish(std::move(policy));
}

void clearBypassAnswers() {
    auto policy = editablePolicy();
    policy->bypassAnswers.clear();
    publish(std::move(policy));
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
    std::vector<Units> query{unitsOf(broker), unitsOf(executionGroup), unitsOf(user),
                             unitsOf(role)};
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::IsBrokerEGReadAuthorized, query, {}});
    return currentPolicy().load(std::memory_order_acquire)->brokerEGRead.count(query) != 0;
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
    return read && !write && !administer &&
           currentPolicy()
                   .load(std::memory_order_acquire)
                   ->dataCaptureRead.count(unitsOf(resource)) != 0;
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
    const Policy& policy = *currentPolicy().load(std::memory_order_acquire);
    const auto script = policy.bypassAnswers.find(static_cast<int>(type));
    if (script == policy.bypassAnswers.end())
        return;
    for (const auto& entry : script->second)
        answer[KelWstring(entry.first.data(), static_cast<unsigned int>(entry.first.size()))] =
            KelWstring(entry.second.data(), static_cast<unsigned int>(entry.second.size()));
}
