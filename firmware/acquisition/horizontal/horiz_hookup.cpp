// The horizontal hookup: the selector, the horizontal items in the acquisition
// block's data list, their consumers and the five modes.
#include "acquisition/acq_rtl_hookups.h"

#include <atomic>
#include <cstdio>

#include "acquisition/acq_engine.h"
#include "acquisition/horiz_modes.h"
#include "acquisition/horiz_selector.h"
#include "acquisition/timebase.h"
#include "digitizer/trevanish_records.h"
#include "mapper/acq_rtl_data.h"
#include "shellSym.h"

// Runs of the trigger-change consumer, for the shell.
int32_t horizTriggerChanges = 0;

namespace {

constexpr int32_t TRIGGER_CHANGE_ITEM = 0x300000;

void addItem(RtlResetLevels level, int32_t id, void* record, int32_t size)
{
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(level, id, record, size));
}

void addConsumer(SchedPriority priority, int32_t id, ConsFuncObject::Function fn)
{
    TheAcqConsFuncDataDispatcher.addConsFunc(priority, id, new ConsFuncObject(fn));
}

}  // namespace

void consumeTimebaseResetAll() { TheTimebase.resetAll(); }
namespace {
// The trigger events switch on at the block's startup and announce a change before
// any horizontal state may have arrived: there is no record to place the trigger in
// yet, and the state's own pass places it when it comes.
std::atomic<bool> horizStateArrived{false};
}  // namespace

void consumeHorizAcquireStateData()
{
    horizStateArrived = true;
    HorizSystem->updateState();
}
void consumeHorizTrigPosData() { HorizSystem->updateTrigPos(); }
void consumeTriggerChange()
{
    ++horizTriggerChanges;
    if (horizStateArrived)
        HorizSystem->updateTrigPos();
}
void consumeHorizUserUnitsData() { HorizSystem->updateUserUnits(); }
void consumeHorizAcquireTypeData() { HorizSystem->updateAcquireType(); }
void consumeHorizAveragesData() { HorizSystem->updateAverages(); }
void consumeHorizStartStopData() { HorizSystem->updateStartStop(); }
void consumeHorizAcqEngine() { HorizSystem->updateAcqEngine(); }
void consumeHorizORR() { HorizSystem->updateORR(); }

void rtlHorizHookup()
{
    HorizSystem = new HorizSelector();

    // The reset-all item carries no data: its block is never read.
    auto* resetAllBlock = new uint8_t[1]();
    addItem(RTL_RESET_ASYNC, HORIZ_RESET_EVENT_ITEM, resetAllBlock, 1);
    addItem(RTL_RESET_ACQ, HORIZ_ACQ_STATE_ITEM, &mainTimeBase, sizeof mainTimeBase);
    addItem(RTL_RESET_ACQ, HORIZ_TRIG_POS_ITEM, &mainHorizTrigPos, sizeof mainHorizTrigPos);
    addItem(RTL_RESET_ACQ, HORIZ_USER_UNITS_ITEM, &mainHorizUserUnits, sizeof mainHorizUserUnits);
    addItem(RTL_RESET_ACQ, HORIZ_ACQ_TYPE_ITEM, &mainHorizAcquireType, sizeof mainHorizAcquireType);
    addItem(RTL_RESET_ACQ, HORIZ_AVERAGES_ITEM, &mainHorizAverages, sizeof mainHorizAverages);
    addItem(RTL_RESET_ACQ, HORIZ_RUN_STOP_ITEM, &mainHorizRunStop, sizeof mainHorizRunStop);
    addItem(RTL_RESET_ASYNC, HORIZ_ORR_ITEM, &mainHorizORR, sizeof mainHorizORR);

    addConsumer(0, HORIZ_RESET_EVENT_ITEM, consumeTimebaseResetAll);
    addConsumer(4, HORIZ_ACQ_STATE_ITEM, consumeHorizAcquireStateData);
    addConsumer(5, HORIZ_TRIG_POS_ITEM, consumeHorizTrigPosData);
    addConsumer(6, HORIZ_USER_UNITS_ITEM, consumeHorizUserUnitsData);
    addConsumer(0, HORIZ_ACQ_TYPE_ITEM, consumeHorizAcquireTypeData);
    addConsumer(5, HORIZ_AVERAGES_ITEM, consumeHorizAveragesData);
    addConsumer(0, HORIZ_RUN_STOP_ITEM, consumeHorizStartStopData);
    addConsumer(5, HORIZ_ORR_ITEM, consumeHorizORR);
    HorizSystem->setAcqEngineId(TheAcqConsFuncDataDispatcher.addConsFunc(6, new ConsFuncObject(consumeHorizAcqEngine)));
    addConsumer(5, TRIGGER_CHANGE_ITEM, consumeTriggerChange);
    addConsumer(5, HORIZ_FRAME_COUNT_ITEM, consumeHorizTrigPosData);

    // The fast-raster display item is the digitizer's: its receiver and consumer
    // (rtlZvhHookup, later in the block's hookup) have the selector apply it.

    HorizSystem->addSubtype(ACQ_TYPE_RT, new RtHorizType());
    HorizSystem->addSubtype(ACQ_TYPE_ZVH, new ZvhHorizType());
    HorizSystem->addSubtype(ACQ_TYPE_ET, new EtHorizType());
    HorizSystem->addSubtype(ACQ_TYPE_TREVANISH, new TrevanishHorizType());
    HorizSystem->addSubtype(ACQ_TYPE_ROLL, new RollHorizType());
}

void showHorizRunStop()
{
    std::printf("run state %#x, stop after %#x, timebase %s\n", static_cast<unsigned>(mainHorizRunStop.runState),
                static_cast<unsigned>(mainHorizRunStop.stopAfter),
                returnAcquireRunStopState() == 1 ? "running" : "stopped");
}

SHELL_FUNC(showHorizRunStop);
SHELL_VAR(horizTriggerChanges);
