// The deployment stand-in: a security manager that grants only what its
// policy names, and a cache that answers bypass requests from a script.
#include "KelDeploy.h"

#include "KelRecords.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

using kelstandin::Op;
using kelstandin::Units;

namespace {

typedef std::basic_string_view<KelWchar> UnitsView;

// Orders strings by length, then by their bytes: not the string type's order,
// but a total one that tells two equal strings apart fastest. Lookups take
// views of the caller's strings, without copies of them.
struct UnitsLess {
    using is_transparent = void;

    int compare(UnitsView left, UnitsView right) const {
        if (left.size() != right.size())
            return left.size() < right.size() ? -1 : 1;
        return std::memcmp(left.data(), right.data(), left.size() * sizeof(KelWchar));
    }

    bool operator()(UnitsView left, UnitsView right) const { return compare(left, right) < 0; }
};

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

Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
}

UnitsView viewOf(const KelWstring& text) {
    return UnitsView(text.c_str(), text.length());
}

KelWstring stringOf(const Units& units) {
    return KelWstring(units.data(), static_cast<unsigned int>(units.size()));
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
                   ->dataCaptureRead.count(viewOf(resource)) != 0;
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
