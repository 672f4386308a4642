/*
 * Turns a register name into a cursor, checks how much the name covers, and then reads or writes
 * through raxRead and raxWrite. The cursor comes from constructRCS and is released with std::free
 * on each path that obtained one.
 */
#include "platform/hw/pelm_reg.h"

#include <cstdlib>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_mnemonic.h"
#include "platform/hw/rax_names.h"
#include "platform/sys_assert.h"

int pelmReadReg(const char* text, RaxNamedValue* result)
{
    SYS_ASSERT(result);
    RCS* ctl = constructRCS(text);
    if (!ctl)
        return PELM_REG_BAD_NAME;
    const RaxRegister* reg = raxCursorRegister(ctl);
    // An all-instances or all-members flag is harmless when there is just one: with instanceQty 1
    // the name still means one register, with 2 it is refused.
    bool oneRegister = !(ctl->flags & (RCS_ALL_DEVICES | RCS_ALL_REGISTERS)) &&
                       !((ctl->flags & RCS_ALL_INSTANCES) && reg->device->instanceQty > 1) &&
                       !((ctl->flags & RCS_ALL_MEMBERS) && reg->members > 1);
    if (!oneRegister) {
        std::free(ctl);
        return PELM_REG_BAD_NAME;
    }
    int32_t value = raxRead(reg, ctl->instance, ctl->member);
    const char* mnemonic = raxMnemonicOfRegister(reg, value);
    // A mnemonic that starts with '?' does not count as a name, so the caller gets the number
    // instead.
    if (mnemonic && *mnemonic != '?')
        *result = {mnemonic, raxMnemonicLength(mnemonic)};
    else
        *result = {nullptr, value};
    std::free(ctl);
    return PELM_REG_OK;
}

int pelmWriteReg(const char* text, RaxNamedValue setting)
{
    RCS* ctl = constructRCS(text);
    if (!ctl)
        return PELM_REG_BAD_NAME;
    if (ctl->flags & (RCS_ALL_DEVICES | RCS_ALL_REGISTERS)) {
        std::free(ctl);
        return PELM_REG_BAD_NAME;
    }
    const RaxRegister* reg = raxCursorRegister(ctl);
    int32_t value = setting.value;
    if (setting.name) {
        value = regSettingForSymbol(reg, setting.name);
        // -1 marks an unknown symbol. A setting given as a number skips this test, so -1 can still
        // be written that way.
        if (value == -1) {
            std::free(ctl);
            return PELM_REG_BAD_SYMBOL;
        }
    }
    // Several writes share one list so that each commit unit is loaded once.
    RaxDeferredList deferred = nullptr;
    RaxDeferredList* list =
        (ctl->flags & (RCS_ALL_INSTANCES | RCS_ALL_MEMBERS)) ? &deferred : nullptr;
    // The cursor already stands on the first match, so the write comes before the first step.
    do
        raxWrite(reg, ctl->instance, ctl->member, value, list);
    while (raxIterateToNextRegister(ctl));
    // The list is local: its commits have to run before the return or they would be lost.
    if (list)
        raxConsumeDeferredList(list);
    std::free(ctl);
    return PELM_REG_OK;
}
