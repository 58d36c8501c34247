// Initialisation data of the stand-in: web users and their key/value entries,
// kept per section. The section is only a name in the store, never a path.
#include "KelRecords.h"
#include "KelUnits.h"

#include <atomic>
#include <map>
#include <memory>

using kelstandin::Op;
using kelstandin::stringOf;
using kelstandin::Units;
using kelstandin::unitsOf;
using kelstandin::UnitsView;
using kelstandin::viewOf;

namespace {

template <typename Value>
using UnitsMap = std::map<Units, Value, kelstandin::UnitsLess>;

struct Users {
    // section -> user -> key -> value
    UnitsMap<UnitsMap<UnitsMap<Units>>> entries;
    bool writeOnMiss = false;
    Units missValue;
};

// Replaced whole by the control functions, read without a lock by lookups.
// Made on first use: the configuration file may be read at load time.
std::atomic<const Users*>& currentUsers() {
    static std::atomic<const Users*> users{new Users()};
    return users;
}

void publish(std::unique_ptr<Users> users) {
    delete currentUsers().exchange(users.release());
}

std::unique_ptr<Users> editableUsers() {
    return std::make_unique<Users>(*currentUsers().load());
}

}  // namespace

namespace kelstandin {

void clearUsers() {
    auto users = editableUsers();
    users->entries.clear();
    publish(std::move(users));
}

void setUserValue(const Units& section, const Units& user, const Units& key, const Units& value) {
    auto users = editableUsers();
    users->entries[section][user][key] = value;
    publish(std::move(users));
}

void replaceUsers(const std::vector<UserEntry>& entries) {
    auto users = editableUsers();
    users->entries.clear();
    for (const UserEntry& entry : entries)
        users->entries[entry.section][entry.user][entry.key] = entry.value;
    publish(std::move(users));
}

void setMissValue(const Units* value) {
    auto users = editableUsers();
    users->writeOnMiss = value != nullptr;
    users->missValue = value != nullptr ? *value : Units();
    publish(std::move(users));
}

}  // namespace kelstandin

KelInitialisationDataBase::KelInitialisationDataBase(const KelWstring& section)
    : iSection(section) {}

KelInitialisationDataBase::~KelInitialisationDataBase() = default;

bool KelInitialisationDataBase::getWebUserNameValue(const KelWstring& user, const KelWstring& key,
                                                    KelWstring& value, bool inherit,
                                                    const KelWstring& fallback) const {
    kelstandin::supportPoint(Op::GetWebUserNameValue);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::GetWebUserNameValue,
                                {unitsOf(user), unitsOf(key), unitsOf(value), unitsOf(fallback)},
                                {inherit}});
    const Users& users = *currentUsers().load(std::memory_order_acquire);
    const auto section = users.entries.find(viewOf(iSection));
    if (section != users.entries.end()) {
        const auto entry = section->second.find(viewOf(user));
        if (entry != section->second.end()) {
            const auto found = entry->second.find(viewOf(key));
            value = stringOf(found != entry->second.end() ? UnitsView(found->second) : UnitsView());
            return true;
        }
    }
    if (users.writeOnMiss)
        value = stringOf(users.missValue);
    return false;
}

KelInitialisationData::KelInitialisationData(const KelWstring& section, bool readOnly, bool shared)
    : KelInitialisationDataBase(section) {
    kelstandin::supportPoint(Op::InitialisationData);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::InitialisationData, {unitsOf(section)}, {readOnly, shared}});
}

KelInitialisationData::~KelInitialisationData() = default;
