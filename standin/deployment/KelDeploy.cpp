// The deployment stand-in: a security manager that grants only what its
// policy names, and a cache that answers bypass requests from a script.
#include "KelDeploy.h"

#include "KelRecords.h"
#include "KelUnits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

using kelstandin::Op;
using kelstandin::stringOf;
using kelstandin::Units;
using kelstandin::UnitsLess;
using kelstandin::unitsOf;
using kelstandin::UnitsView;
using kelstandin::viewOf;

namespace {

// Orders queries string by string, each pair compared once.
struct QueryLess {
    using is_transparent = void;

    template <typename Left, typename Right>
    bool operator()(const Left& left, const Right& right) const {
        const std::size_t common = std::min(left.size(), right.size());
        for (std::size_t i = 0; i < common; ++i) {
            const int order = UnitsLess().compare(left[i], right[i]);
            if (order != 0)
                return order < 0;
        }
        return left.size() < right.size();
    }
};

struct Policy {
    std::set<std::vector<Units>, QueryLess> brokerEGRead;
    std::set<Units, UnitsLess> dataCaptureRead;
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

// The arguments that make a KelWstring of `units` in place.
std::tuple<const KelWchar*, unsigned int> stringArguments(const Units& units) {
    return {units.data(), static_cast<unsigned int>(units.size())};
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

void replacePolicy(const PolicyScript& script) {
    auto policy = std::make_unique<Policy>();
    policy->brokerEGRead.insert(script.brokerEGRead.begin(), script.brokerEGRead.end());
    policy->dataCaptureRead.insert(script.dataCaptureRead.begin(), script.dataCaptureRead.end());
    policy->bypassAnswers = script.bypassAnswers;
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
    if (kelstandin::instrumented())
        kelstandin::recordCall(
            {Op::IsBrokerEGReadAuthorized,
             {unitsOf(broker), unitsOf(executionGroup), unitsOf(user), unitsOf(role)},
             {}});
    const std::array<UnitsView, 4> query{viewOf(broker), viewOf(executionGroup), viewOf(user),
                                         viewOf(role)};
    const auto& granted = currentPolicy().load(std::memory_order_acquire)->brokerEGRead;
    return granted.find(query) != granted.end();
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
    const auto& granted = currentPolicy().load(std::memory_order_acquire)->dataCaptureRead;
    return read && !write && !administer && granted.find(viewOf(resource)) != granted.end();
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
    // Each key and value is made once, in its node; a script in ascending key
    // order is inserted at the end without a search.
    for (const auto& entry : script->second) {
        const std::size_t before = answer.size();
        const auto placed =
            answer.emplace_hint(answer.end(), std::piecewise_construct,
                                stringArguments(entry.first), stringArguments(entry.second));
        // A key given twice keeps the value given last.
        if (answer.size() == before)
            placed->second = stringOf(entry.second);
    }
}
