/* <future> includes the Concurrency Runtime's tasks for
   std::async(std::launch::async) alone. There is no scheduler here: such a
   call stops the program and says why. promise, future and packaged_task do
   not need it. */
#pragma once
#include <cstdio>
#include <cstdlib>
namespace Concurrency {
template <class _Ty>
class task;
template <>
class task<void> {
public:
    task() noexcept = default;
    void wait() const noexcept {}
};
template <class _Fn>
task<void> create_task(_Fn&&) {
    std::fputs("msvc-abi runtime: std::async(std::launch::async) has no scheduler in this build\n",
               stderr);
    std::abort();
}
}  // namespace Concurrency
