#include "digitizer/gtl_comp.h"

#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

int32_t configdGtlII = 0;

namespace {

constexpr int kAdderEntries = 8;
constexpr int kMultiplierEntries = 16;
constexpr int kControlLines = 32;

void writeGtl(GtlRegisterIndex reg, int member, int32_t value)
{
    raxWrite(gtlRegister(reg), 0, member, value, nullptr);
}

void writeEntry(GtlRegisterIndex ram, int32_t index, int32_t value)
{
    writeGtl(ram, 2 * index, value & 0xFF);
    writeGtl(ram, 2 * index + 1, (value >> 8) & 0xFF);
}

}  // namespace

void gtlIIcompOn() { writeGtl(GTL_CC_ON, 0, 1); }

void gtlIIcompOff() { writeGtl(GTL_CC_ON, 0, 0); }

void setGtlIIadderRam(int32_t index, int32_t value)
{
    SYS_ASSERT(index >= 0 && index < kAdderEntries);
    writeEntry(GTL_ADDRAM, index, value);
}

void setGtlIImultiplierRam(int32_t index, int32_t value)
{
    SYS_ASSERT(index >= 0 && index < kMultiplierEntries);
    writeEntry(GTL_MULTRAM, index, value);
}

void cramLineII(int32_t line, uint32_t word)
{
    SYS_ASSERT(line >= 0 && line < kControlLines);
    for (int b = 0; b < 4; ++b)
        writeGtl(GTL_CTRLSTR, 4 * line + b, static_cast<int32_t>((word >> (8 * b)) & 0xFF));
}

void loadGtlIIcompOnly(const uint32_t* words, int32_t count)
{
    SYS_ASSERT(count >= 0 && count <= kControlLines);
    configdGtlII = 1;
    writeGtl(GTL_CLKSEL, 0, 0);
    for (int32_t line = 0; line < count; ++line)
        cramLineII(line, words[line]);
    // The engine's basic constants, in the order the hardware expects them.
    static constexpr int32_t kAdderWrites[][2] = {{0, 0}, {1, 1}, {2, 16}, {0, 2}, {1, 0}, {2, 32}};
    for (const auto& w : kAdderWrites)
        setGtlIIadderRam(w[0], w[1]);
}

SHELL_FUNC(gtlIIcompOn);
SHELL_FUNC(gtlIIcompOff);
SHELL_FUNC(setGtlIIadderRam);
SHELL_FUNC(setGtlIImultiplierRam);
