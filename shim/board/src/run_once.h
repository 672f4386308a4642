// Internal: a once-only initialization for paths that ask on every bus access.
#pragma once
#include <atomic>
#include <mutex>
#include <utility>

namespace boardsim {

// std::call_once hands its callable over through thread-local storage on every
// call, which in a shared library is a lookup call (and a much slower intercepted
// one under the address sanitizer); once done, this costs one acquire load.
class RunOnce {
public:
    template <class F>
    void operator()(F&& fn)
    {
        if (done.load(std::memory_order_acquire))
            return;
        std::call_once(flag, std::forward<F>(fn));
        done.store(true, std::memory_order_release);
    }

private:
    std::once_flag flag;
    std::atomic<bool> done{false};
};

}  // namespace boardsim
