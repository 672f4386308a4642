// The analyzer's execute allocates nothing: every operator new of the program is
// counted (its own program, so the count replaces no other test's allocator).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "spectral_test_support.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which this operator new must not do, so an empty request is
    // served as one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Forwarded to the single form, which does the counting, so an array allocation adds one and not
// two.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(SpectralFftAllocations, HundredExecutesAllocateNothing)
{
    // 1000 and 100000 factor into twos and fives; 3125 is five to the fifth, an odd length.
    for (const int32_t n : {1000, 3125, 100000}) {
        spectraltest::Analyzer a(n);
        std::vector<float> samples(n);
        for (int32_t i = 0; i < n; ++i)
            samples[i] = static_cast<float>(std::sin(0.01 * i));
        spectraltest::FloatSource source(samples);
        a.selector.initialize(SPECTRALhanning, a.window.data(), n);
        a.selector.execute(a.window.data(), n);
        a.fft.setGateWidthInSamples(n);
        a.fft.execute(&source, &a.selector, a.window.data(), n);   // the basis, once
        // Read after the analyzer, the vectors, the window and the first execute have allocated,
        // so the difference below covers the hundred repeats alone.
        const long before = allocations.load();
        for (int i = 0; i < 100; ++i)
            a.fft.execute(&source, &a.selector, a.window.data(), n);
        EXPECT_EQ(allocations.load() - before, 0) << n;
        // An execute that did nothing would pass the count as well; a nonzero bin 1 shows that a
        // spectrum is there.
        EXPECT_GT(std::hypot(a.real[1], a.imag[1]), 0.0f);
    }
}

}  // namespace
