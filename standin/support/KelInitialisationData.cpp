// Initialisation data of the stand-in: web users and their key/value entries,
// kept per section. The section is only a name in the store, never a path.
#include "KelPublished.h"
#include "KelRecords.h"
#include "KelUnits.h"

#include <algorithm>
#include <memory>

using kelstandin::assignUnitsTo;
using kelstandin::Op;
using kelstandin::Units;
using kelstandin::UnitsLess;
using kelstandin::unitsOf;
using kelstandin::UnitsView;
using kelstandin::unitsViewOf;

namespace {

template <typename Value>
using UnitsTable = kelstandin::ExactTable<Units, Value>;

struct Users {
    // section -> user -> key -> value
    UnitsTable<UnitsTable<UnitsTable<Units>>> entries;
    bool writeOnMiss = false;
    Units missValue;
};

// Replaced whole by the control functions, read without a lock by lookups.
// Made on first use, whichever library function uses it first.
kelstandin::Published<Users>& currentUsers() {
    static kelstandin::Published<Users> users;
    return users;
}

void publish(std::unique_ptr<Users> users) {
    currentUsers().replace(std::move(users));
}

// What the environment configures comes first, so that a store given
// afterwards replaces it.
std::unique_ptr<Users> editableUsers() {
    kelstandin::loadEnvironmentOnce();
    return currentUsers().copy();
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
    // Sorted once, stably, so that of two entries for one key the later wins.
    std::vector<const UserEntry*> inOrder;
    inOrder.reserve(entries.size());
    for (const UserEntry& entry : entries)
        inOrder.push_back(&entry);
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const UserEntry* a, const UserEntry* b) {
        const UnitsLess order;
        if (const int bySection = order.compare(a->section, b->section))
            return bySection < 0;
        if (const int byUser = order.compare(a->user, b->user))
            return byUser < 0;
        return order.compare(a->key, b->key) < 0;
    });
    auto users = editableUsers();
    users->entries.clear();
    for (const UserEntry* entry : inOrder)
        users->entries.appendInOrder(entry->section)
            .appendInOrder(entry->user)
            .appendInOrder(entry->key) = entry->value;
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
    const auto held = currentUsers().read();
    const Users& users = *held;
    const auto section = users.entries.find(unitsViewOf(iSection));
    if (section != nullptr) {
        const auto entry = section->find(unitsViewOf(user));
        if (entry != nullptr) {
            const auto found = entry->find(unitsViewOf(key));
            assignUnitsTo(value, found != nullptr ? UnitsView(*found) : UnitsView());
            return true;
        }
    }
    if (users.writeOnMiss)
        assignUnitsTo(value, users.missValue);
    return false;
}

KelInitialisationData::KelInitialisationData(const KelWstring& section, bool readOnly, bool shared)
    : KelInitialisationDataBase(section) {
    kelstandin::supportPoint(Op::InitialisationData);
    if (kelstandin::instrumented())
        kelstandin::recordCall({Op::InitialisationData, {unitsOf(section)}, {readOnly, shared}});
}

KelInitialisationData::~KelInitialisationData() = default;
