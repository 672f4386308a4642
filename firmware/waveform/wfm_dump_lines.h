// Line forms of the waveform records' dumps. Floating-point lines are written
// whatever the debug switch (the value formatted with "%g", then written as text);
// integer, address, text and enumeration lines only while WFM_HDR_DEBUG is on.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/sys_log.h"
#include "waveform/wfm_record_types.h"

namespace wfmdump {

inline bool on() { return WFM_HDR_DEBUG != 0; }

// A trace line through the synchronous log while the switch is on.
inline void trace(const char* format, _Vx_usr_arg_t a1 = 0)
{
    if (on())
        SYS_syncLogMsg(format, a1);
}

inline unsigned long addr(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// "%15s %20s == %15s\n" with a double as "%g" text.
inline void dbl(const char* label, const char* name, double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    std::printf("%15s %20s == %15s\n", label, name, text);
}
inline void text(const char* label, const char* name, const char* v)
{
    if (on())
        std::printf("%15s %20s == %15s\n", label, name, v);
}
inline void u(const char* label, const char* name, unsigned v)
{
    if (on())
        std::printf("%15s %20s == %15u\n", label, name, v);
}
inline void lu(const char* label, const char* name, unsigned long v)
{
    if (on())
        std::printf("%15s %20s == %15lu\n", label, name, v);
}
inline void ld(const char* label, const char* name, long v)
{
    if (on())
        std::printf("%15s %20s == %15ld\n", label, name, v);
}
// 64-bit values as high and low word.
inline void u64(const char* label, const char* name, uint64_t v)
{
    if (on())
        std::printf("%15s %20s == %8lx%8lx\n", label, name, static_cast<unsigned long>(v >> 32),
                    static_cast<unsigned long>(v & 0xFFFFFFFFu));
}
// An address in a list, or "NULL" for an empty slot.
inline void listEntry(const char* label, const char* name, unsigned index, const void* p)
{
    if (!on())
        return;
    if (p)
        std::printf("%15s %17s[%u] == %15lx\n", label, name, index, addr(p));
    else
        std::printf("%15s %17s[%u] == %15s\n", label, name, index, "NULL");
}
// A single address, or "NULL".
inline void pointer(const char* label, const char* name, const void* p)
{
    if (!on())
        return;
    if (p)
        std::printf("%15s %20s == %15lx\n", label, name, addr(p));
    else
        std::printf("%15s %20s == %15s\n", label, name, "NULL");
}

}  // namespace wfmdump
