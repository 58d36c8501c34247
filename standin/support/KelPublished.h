// A store of the stand-ins that control functions replace whole while calls
// read it without a lock. A call holds the store it loaded until it is done
// with it, so a store replaced during calls lives until the last of them ends
// and the next one sees the new store.
//
//   kelstandin::Published<Users> gUsers;
//   const auto users = gUsers.load();           // in a call: held while used
//   auto edited = gUsers.copy(); ...; gUsers.replace(std::move(edited));
#pragma once

#include <atomic>
#include <memory>

namespace kelstandin {

template <typename Store>
class Published {
public:
    Published() : iStore(std::make_shared<const Store>()) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    std::shared_ptr<const Store> load() const {
        return std::atomic_load_explicit(&iStore, std::memory_order_acquire);
    }
    // What a control function edits before it replaces the store with it.
    std::unique_ptr<Store> copy() const { return std::make_unique<Store>(*load()); }
    void replace(std::unique_ptr<Store> store) {
        std::atomic_store_explicit(&iStore, std::shared_ptr<const Store>(std::move(store)),
                                   std::memory_order_release);
    }

private:
    std::shared_ptr<const Store> iStore;
};

}  // namespace kelstandin
