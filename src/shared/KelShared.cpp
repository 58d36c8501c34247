#include "KelShared.h"

#include <cstdint>

namespace {

// A copy is one plain read of the source and one plain write of the target,
// not synchronised with share() and release(); a sequentially consistent store
// would be a read-modify-write (an exchange) on x86.
constexpr std::memory_order kCopyOrder = std::memory_order_relaxed;
// share() and release() are full barriers.
constexpr std::memory_order kChangeOrder = std::memory_order_seq_cst;

// The count after a change of step, wrapped in 32-bit two's complement. The sum
// is taken unsigned so that it cannot overflow; converting it back is modular.
KelShareCount wrappingSum(KelShareCount count, KelShareCount step) {
    return static_cast<KelShareCount>(static_cast<std::uint32_t>(count) +
                                      static_cast<std::uint32_t>(step));
}

}  // namespace

KelShared::KelShared() : iShareCount(0) {}

KelShared::KelShared(const KelShared& other) : iShareCount(other.iShareCount.load(kCopyOrder)) {}

KelShared::~KelShared() = default;

KelShared& KelShared::operator=(const KelShared& other) {
    iShareCount.store(other.iShareCount.load(kCopyOrder), kCopyOrder);
    return *this;
}

KelShareCount KelShared::share() {
    return wrappingSum(iShareCount.fetch_add(1, kChangeOrder), 1);
}

KelShareCount KelShared::release() {
    return wrappingSum(iShareCount.fetch_add(-1, kChangeOrder), -1);
}
