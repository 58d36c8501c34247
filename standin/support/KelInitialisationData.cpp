// Initialisation data of the stand-in: web users and their key/value entries,
// kept per section. The section is only a name in the store, never a path.
#include "KelPublished.h"
#include "KelRecords.h"
#include "KelUnits.h"

using kelstandin::Op;
using kelstandin::stringOf;
using kelstandin::Units;
using kelstandin::UnitsMap;
using kelstandin::unitsOf;
using kelstandin::viewOf;

namespace {

struct Users {
    // section -> user -> key -> value
    UnitsMap<UnitsMap<UnitsMap<Units>>> entries;
    bool writeOnMiss = false;
    Units missValue;
};

// Edited by the control functions, read by lookups. Made on first use,
// whichever library function uses it first, and never destroyed: JVM daemon
// threads may still be inside a call while the process exits.
kelstandin::Published<Users>& currentUsers() {
    static auto* const users = new kelstandin::Published<Users>();
    return *users;
}

// What the environment configures comes first, so that an edit made
// afterwards applies to it.
template <typename Change>
void editUsers(Change change) {
    kelstandin::loadEnvironmentOnce();
    currentUsers().edit(change);
}

}  // namespace

namespace kelstandin {

void clearUsers() {
    editUsers([](Users& users) { users.entries.clear(); });
}

void setUserValue(const Units& section, const Units& user, const Units& key, const Units& value) {
    editUsers([&](Users& users) { users.entries[section][user][key] = value; });
}

// Of two entries for one key, the later wins.
void replaceUsers(const std::vector<UserEntry>& entries) {
    editUsers([&](Users& users) {
        users.entries.clear();
        for (const UserEntry& entry : entries)
            users.entries[entry.section][entry.user][entry.key] = entry.value;
    });
}

void setMissValue(const Units* value) {
    editUsers([&](Users& users) {
        users.writeOnMiss = value != nullptr;
        users.missValue = value != nullptr ? *value : Units();
    });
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
    const auto users = currentUsers().read();
    const auto section = users->entries.find(viewOf(iSection));
    if (section != users->entries.end()) {
        const auto entry = section->second.find(viewOf(user));
        if (entry != section->second.end()) {
            const auto found = entry->second.find(viewOf(key));
            value = found != entry->second.end() ? stringOf(found->second) : KelWstring();
            return true;
        }
    }
    if (users->writeOnMiss)
        value = stringOf(users->missValue);
    return false;
}

KelInitialisationData::KelInitialisationData(const KelWstring& section, bool readOnly, bool shared)
    : KelInitialisationDataBase(section) {
    kelstandin::supportPoint(Op::InitialisationData);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::InitialisationData, {unitsOf(section)}, {readOnly, shared}});
}

KelInitialisationData::~KelInitialisationData() = default;
