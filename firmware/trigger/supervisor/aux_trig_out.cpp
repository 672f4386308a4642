/*
 * Turns the delivered setting word into register writes for the auxiliary trigger output. The
 * hookup registers the word's storage together with setAuxSource as its consumer, so a delivery
 * ends in the table lookup below. The gate has its own two functions and setAuxSource never writes
 * it, so a new setting cannot reopen a frozen output.
 */
#include "trigger/aux_trig_out.h"

#include "mapper/acq_rtl_data.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "shellSym.h"
#include "trigger/trigger_facade.h"

uint32_t auxTrigOutSetting = 0;

namespace {
constexpr uint8_t MAINFALLING = 0, DELAYFALLING = 1, MAINRISING = 2, DELAYRISING = 3, SOFT = 4;
constexpr int32_t STROBE_HIGH = 0, STROBE_LOW = 1;
constexpr int32_t GATE_FREEZE = 0, GATE_RUN = 1;
constexpr int32_t AUX_SETTING_ITEM = 0x380000;
constexpr SchedPriority AUX_CONSUMER_PRIORITY = 4;
}  // namespace

const uint8_t auxSourceModes[8] = {MAINRISING, DELAYRISING, SOFT, SOFT, MAINFALLING, DELAYFALLING, SOFT, SOFT};

void rtlAuxTrigHookup()
{
    // Never destroyed: the list and the dispatcher keep their addresses.
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(RTL_RESET_ACQ, AUX_SETTING_ITEM, &auxTrigOutSetting, sizeof auxTrigOutSetting));
    TheAcqConsFuncDataDispatcher.addConsFunc(AUX_CONSUMER_PRIORITY, AUX_SETTING_ITEM,
                                             new ConsFuncObject(setAuxSource));
    trigObserveAuxOutput(&auxTrigOutSetting);
}

void setAuxSource()
{
    // One read serves both fields, so source and strobe cannot come from two different deliveries.
    // Setting 5, for example, gives DELAYFALLING and STROBE_HIGH, which is written as 0.
    const uint32_t setting = auxTrigOutSetting;
    RaxDeferredList list = nullptr;
    raxWrite(iicRegister(IIC_AuxSource), 0, 0, auxSourceModes[setting & 7], &list);
    raxWrite(iicRegister(IIC_AuxStrobe), 0, 0, (setting & 4) == 0 ? STROBE_LOW : STROBE_HIGH, &list);
    raxConsumeDeferredList(&list);
}

void freezeAuxTrigOut() { raxWrite(iicRegister(IIC_AuxGate), 0, 0, GATE_FREEZE, nullptr); }

void thawAuxTrigOut() { raxWrite(iicRegister(IIC_AuxGate), 0, 0, GATE_RUN, nullptr); }

SHELL_FUNC(freezeAuxTrigOut);
SHELL_FUNC(thawAuxTrigOut);
