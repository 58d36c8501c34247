// Initialisation data of the stand-in: web users and their key/value entries,
// kept per section. The section is only a name in the store, never a path.
#include "KelRecords.h"

#include <atomic>
#include <map>
#include <memory>

using kelstandin::Op;
using kelstandin::Units;

namespace {

struct Users {
    // section -> user -> key -> value
    std::map<Units, std::map<Units, std::map<Units, Units>>> entries;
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

Units unitsOf(const KelWstring& text) {
    return Units(text.c_str(), text.length());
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
    const auto section = users.entries.find(unitsOf(iSection));
    if (section != users.entries.end()) {
        const auto entry = section->second.find(unitsOf(user));
        if (entry != section->second.end()) {
            const auto found = entry->second.find(unitsOf(key));
            const Units answer = found != entry->second.end() ? found->second : Units();
            value = KelWstring(answer.data(), static_cast<unsigned int>(answer.size()));
            return true;
        }
    }
    if (users.writeOnMiss)
        value =
            KelWstring(users.missValue.data(), static_cast<unsigned int>(users.missValue.size()));
    return false;
}

KelInitialisationData::KelInitialisationData(const KelWstring& section, bool readOnly, bool shared)
    : KelInitialisationDataBase(section) {
    kelstandin::supportPoint(Op::InitialisationData);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::InitialisationData, {unitsOf(section)}, {readOnly, shared}});
}

KelInitialisationData::~KelInitialisationData() = default;
