/*
 * Turns a typed name into a register and member by searching the DAC table, then sets or reads it
 * through the normalised-value calls. Both commands go through parseDacName and do nothing further
 * when it leaves the register null.
 */
#include "platform/hw/dac_debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

void parseDacName(const char* name, DacNameAndMember* result)
{
    result->reg = nullptr;
    result->member = 0;
    char text[100] = {};
    if (name)
        std::strncpy(text, name, sizeof text - 1);
    long member = 0;
    // Without a bracket the member stays 0. "HFAdjust[3]" is cut to "HFAdjust", and atol stops at
    // the closing bracket.
    if (char* bracket = std::strchr(text, '[')) {
        member = std::atol(bracket + 1);
        *bracket = '\0';
    }
    for (int r = DAC.regQty - 1; r >= 0; --r) {
        const RaxRegister* reg = &DAC.registerTable[r];
        if (std::strcmp(reg->name, text) != 0)
            continue;
        if (member >= 0 && member < reg->members) {
            result->reg = reg;
            result->member = static_cast<int>(member);
            return;
        }
        // The search goes on after a bad index, so "TrigLevel[4]" also ends in the "No such DAC"
        // message.
        std::printf("Index number %d >= maximum of %d.\n", static_cast<int>(member),
                    static_cast<int>(reg->members));
    }
    std::printf("No such DAC by that name.\n");
}

void raxDbgSetDac(const char* name, double x, RaxDeferredList* list)
{
    DacNameAndMember dac;
    parseDacName(name, &dac);
    if (dac.reg)
        raxSetDac(dac.reg, dac.member, static_cast<float>(x), list);
}
SHELL_FUNC(raxDbgSetDac);

void raxDbgGetDac(const char* name)
{
    DacNameAndMember dac;
    parseDacName(name, &dac);
    if (!dac.reg)
        return;
    // The raw code follows in hex: -0.25 on a 12-bit register shows 600.
    std::printf("DAC/%s is set to %f (%lx)\n", name, static_cast<double>(raxGetDac(dac.reg, dac.member)),
                static_cast<unsigned long>(static_cast<uint32_t>(raxRead(dac.reg, 0, dac.member))));
}
SHELL_FUNC(raxDbgGetDac);
