// Line forms of the waveform records' dumps. Every line is one message of the
// immediate system log (">> " in front), written before the call returns, so the
// lines keep their order with anything printed around them. Floating-point lines
// are written whatever the debug switch (the value formatted with "%g" by the
// dumping task, then written as text); integer, address, text and enumeration
// lines only while WFM_HDR_DEBUG is on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "platform/sys_log.h"
#include "waveform/wfm_record_types.h"

namespace wfmdump {

inline bool on() { return WFM_HDR_DEBUG != 0; }

// A value as a log argument word: texts and addresses by their address.
template <typename T>
_Vx_usr_arg_t arg(T v)
{
    static_assert(!std::is_floating_point_v<T>, "a double goes in as its Dbl text");
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<_Vx_usr_arg_t>(v);
    else
        return static_cast<_Vx_usr_arg_t>(v);
}

// One line through the immediate log, at most five conversions.
template <typename... A>
    requires(sizeof...(A) <= 5)
void line(const char* format, A... args)
{
    SYS_syncLogMsg(format, arg(args)...);
}

// A trace line through the immediate log while the switch is on.
inline void trace(const char* format, _Vx_usr_arg_t a1 = 0)
{
    if (on())
        SYS_syncLogMsg(format, a1);
}

inline unsigned long addr(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// "%g" text of a double, made in the dumping task: a NaN formatted there prints
// under that task's floating-point settings, not the log task's.
struct Dbl {
    explicit Dbl(double v) { std::snprintf(text, sizeof text, "%g", v); }
    char text[40];
};

// "%15s %20s == %15s\n" with a double as "%g" text.
inline void dbl(const char* label, const char* name, double v)
{
    line("%15s %20s == %15s\n", label, name, Dbl(v).text);
}
inline void text(const char* label, const char* name, const char* v)
{
    if (on())
        line("%15s %20s == %15s\n", label, name, v);
}
inline void u(const char* label, const char* name, unsigned v)
{
    if (on())
        line("%15s %20s == %15u\n", label, name, v);
}
inline void lu(const char* label, const char* name, unsigned long v)
{
    if (on())
        line("%15s %20s == %15lu\n", label, name, v);
}
inline void ld(const char* label, const char* name, long v)
{
    if (on())
        line("%15s %20s == %15ld\n", label, name, v);
}
// 64-bit values as high and low word.
inline void u64(const char* label, const char* name, uint64_t v)
{
    if (on())
        line("%15s %20s == %8lx%8lx\n", label, name, static_cast<unsigned long>(v >> 32),
             static_cast<unsigned long>(v & 0xFFFFFFFFu));
}
// An address in a list, or "NULL" for an empty slot.
inline void listEntry(const char* label, const char* name, unsigned index, const void* p)
{
    if (!on())
        return;
    if (p)
        line("%15s %17s[%u] == %15lx\n", label, name, index, addr(p));
    else
        line("%15s %17s[%u] == %15s\n", label, name, index, "NULL");
}
// A single address, or "NULL".
inline void pointer(const char* label, const char* name, const void* p)
{
    if (!on())
        return;
    if (p)
        line("%15s %20s == %15lx\n", label, name, addr(p));
    else
        line("%15s %20s == %15s\n", label, name, "NULL");
}

}  // namespace wfmdump
