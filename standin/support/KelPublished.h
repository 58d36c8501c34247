// A store of the stand-ins that control functions edit while calls read it.
//
//   kelstandin::Published<Users>& users = ...;
//   const auto held = users.read();                  // in a call
//   held->entries.find(...);
//   users.edit([&](Users& store) { ... });            // in a control function
//
// A call takes the store it reads, a shared pointer to a const store, under
// the lock, and holds no lock while it uses it: a store replaced during calls
// is freed when the last of them lets it go, and the next call sees the new
// one. An edit copies the store, changes the copy and puts it in place in one
// step under the same lock, so that edits side by side lose nothing. The lock
// is never held while a call runs, nor while a hook does, so a control
// function called from inside a call takes it as any other caller would. A
// reader holds it only to copy a pointer: a plain mutex, which every
// runtime of the build has, serves as well as a shared one.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace kelstandin {

template <typename Store>
class Published {
public:
    Published() = default;
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    std::shared_ptr<const Store> read() const {
        const std::lock_guard<std::mutex> lock(iMutex);
        return iStore;
    }

    // `change` edits a copy of the store, which then replaces it. It must not
    // call into the stand-ins' stores itself: it runs under the lock.
    template <typename Change>
    void edit(Change change) {
        const std::lock_guard<std::mutex> lock(iMutex);
        auto edited = std::make_shared<Store>(*iStore);
        change(*edited);
        iStore = std::move(edited);
    }

private:
    mutable std::mutex iMutex;
    std::shared_ptr<const Store> iStore = std::make_shared<const Store>();
};

}  // namespace kelstandin
