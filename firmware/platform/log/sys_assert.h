// The firmware's assertion. A failed check hands one text, built at compile time,
// to __assert, which stops the tasks that feed in new work, records the failure
// and suspends the failing task. It never returns.
#pragma once

// C++ linkage on purpose: an overload beside the host C library's
// __assert(expr, file, line), which must stay the host's.
[[noreturn]] void __assert(const char* text);

#define SYS_ASSERT_STR2(x) #x
#define SYS_ASSERT_STR(x) SYS_ASSERT_STR2(x)

#define SYS_ASSERT(expr)                                                                  \
    ((expr) ? static_cast<void>(0)                                                        \
            : __assert("Assertion failed: " #expr ", file " __FILE__ ", line "          \
                       SYS_ASSERT_STR(__LINE__) "\n"))
