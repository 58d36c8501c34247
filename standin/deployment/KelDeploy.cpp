// The deployment stand-in: a security manager that grants only what its
// policy names, and a cache that answers bypass requests from a script.
#include "KelDeploy.h"

#include "KelPublished.h"
#include "KelRecords.h"
#include "KelUnits.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>

using kelstandin::assignUnitsTo;
using kelstandin::ExactTable;
using kelstandin::Op;
using kelstandin::Units;
using kelstandin::UnitsLess;
using kelstandin::unitsOf;
using kelstandin::UnitsView;
using kelstandin::unitsViewOf;

namespace {

// The four strings of a broker and execution group query: as granted, and
// as asked, in views of the caller's strings.
typedef std::array<Units, 4> Query;
typedef std::array<UnitsView, 4> QueryView;

// Orders queries string by string, each pair compared once.
struct QueryOrder {
    template <typename Right>
    int compare(const Query& left, const Right& right) const {
        for (std::size_t i = 0; i < left.size(); ++i) {
            const int order = UnitsLess().compare(left[i], right[i]);
            if (order != 0)
                return order;
        }
        return 0;
    }
};

struct Policy {
    // A granted query or resource maps to true.
    ExactTable<Query, bool, QueryOrder> brokerEGRead;
    ExactTable<Units, bool> dataCaptureRead;
    std::map<int, std::vector<std::pair<Units, Units>>> bypassAnswers;
};

// Replaced whole by the control functions, read without a lock by queries.
// Made on first use, whichever library function uses it first.
kelstandin::Published<Policy>& currentPolicy() {
    static kelstandin::Published<Policy> policy;
    return policy;
}

// What the environment configures comes first, so that a policy given
// afterwards replaces it.
std::unique_ptr<Policy> editablePolicy() {
    kelstandin::loadEnvironmentOnce();
    return currentPolicy().copy();
}

void publish(std::unique_ptr<Policy> policy) {
    currentPolicy().replace(std::move(policy));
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
    policy->brokerEGRead[{broker, executionGroup, user, role}] = true;
    publish(std::move(policy));
}

void grantDataCaptureRead(const Units& resource) {
    auto policy = editablePolicy();
    policy->dataCaptureRead[resource] = true;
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
    std::vector<Query> queries = script.brokerEGRead;
    std::sort(queries.begin(), queries.end(),
              [](const Query& a, const Query& b) { return QueryOrder().compare(a, b) < 0; });
    std::vector<Units> resources = script.dataCaptureRead;
    std::sort(resources.begin(), resources.end(), UnitsLess());
    kelstandin::loadEnvironmentOnce();

    auto policy = std::make_unique<Policy>();
    for (const Query& query : queries)
        policy->brokerEGRead.appendInOrder(query) = true;
    for (const Units& resource : resources)
        policy->dataCaptureRead.appendInOrder(resource) = true;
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
    const QueryView query{unitsViewOf(broker), unitsViewOf(executionGroup), unitsViewOf(user),
                          unitsViewOf(role)};
    return currentPolicy().read()->brokerEGRead.find(query) != nullptr;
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
    return read && !write && !administer &&
           policy->dataCaptureRead.find(unitsViewOf(resource)) != nullptr;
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
    const auto held = currentPolicy().read();
    const Policy& policy = *held;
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
            assignUnitsTo(placed->second, entry.second);
    }
}
