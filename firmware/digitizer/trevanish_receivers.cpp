#include "digitizer/trevanish_receivers.h"

#include <atomic>
#include <cstdio>

#include "acquisition/horizontal/horiz_selector.h"
#include "digitizer/dig_rtl_hookups.h"
#include "mapper/acq_kept_record.h"
#include "shellSym.h"

ZvhDsyInfo zvhDsyInfo;
TrevanishAcqData trevanishAcqData;
int32_t trevanishCount = 0;

namespace {

constexpr SchedPriority RECEIVER_PRIORITY = 0;
constexpr SchedPriority SHELL_COPY_PRIORITY = 5;
// Before the horizontal consumers the record's trigger position queues.
constexpr SchedPriority ZVH_DSY_INFO_PRIORITY = 0;

template <typename T>
using Kept = AcqKeptRecord<T>;

Kept<TrevanishControls> controls;
Kept<TrevanishControlsTable> table;
Kept<int32_t> count;
Kept<int32_t> clockOffset;
std::atomic<uint32_t> zvhDeliveries{0};

template <typename T>
void receiveInto(int32_t identifier, RtlResetLevels level, Kept<T>& kept, ConsFuncObject::Function keep)
{
    acqReceiveInto(identifier, level, kept, keep, RECEIVER_PRIORITY);
}

}  // namespace

void rtlTrevanishHookup()
{
    // Controls, table and clock offset apply while acquiring and are read in the
    // same pass (priority 0); the frame count restarts the acquisition and the
    // horizontal system reads its record directly.
    receiveInto(TREVANISH_CONTROLS_ITEM, RTL_RESET_ASYNC, controls, [] { controls.keep(); });
    receiveInto(TREVANISH_TABLE_ITEM, RTL_RESET_ASYNC, table, [] { table.keep(); });
    // The offset lands in the kept record, not in trevanishAcqData: the executor's task
    // alone, which computes the time stamps, writes the synchronisation record.
    receiveInto(TREVANISH_ACQ_DATA_ITEM, RTL_RESET_ASYNC, clockOffset, consumeTrevanishPpcOffset);
    count.clear();
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(RTL_RESET_ACQ, TREVANISH_COUNT_ITEM, &trevanishCount, sizeof trevanishCount));
    // Only a copy for the shell (showTrevanishReceived) of what arrived.
    TheAcqConsFuncDataDispatcher.addConsFunc(SHELL_COPY_PRIORITY, TREVANISH_COUNT_ITEM, new ConsFuncObject([] {
                                                 count.record = trevanishCount;
                                                 count.keep();
                                             }));
}

void consumeZvhDsyInfo()
{
    zvhDeliveries.fetch_add(1);
    // The horizontal selector applies the record to the fast raster mode; a block
    // hooked up without the horizontal system only keeps it.
    if (HorizSystem)
        HorizSystem->updateZvhDsyInfo();
}

void rtlZvhHookup()
{
    zvhDeliveries.store(0);
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ACQ, ZVH_DSY_INFO_ITEM, &zvhDsyInfo, sizeof zvhDsyInfo));
    TheAcqConsFuncDataDispatcher.addConsFunc(ZVH_DSY_INFO_PRIORITY, ZVH_DSY_INFO_ITEM,
                                             new ConsFuncObject(consumeZvhDsyInfo));
}

void consumeTrevanishPpcOffset()
{
    clockOffset.keep();
    trevanishAcqData.ppcOffset = clockOffset.read().value;
    trevanishAcqData.syncRequest = 1;
}

DigReceived<TrevanishControls> trevanishControlsReceived() { return controls.read(); }
DigReceived<TrevanishControlsTable> trevanishTableReceived() { return table.read(); }
DigReceived<int32_t> trevanishCountReceived() { return count.read(); }
DigReceived<int32_t> trevanishClockOffsetReceived() { return clockOffset.read(); }
uint32_t zvhDsyInfoDeliveries() { return zvhDeliveries.load(); }

void showTrevanishReceived()
{
    const DigReceived<TrevanishControls> c = trevanishControlsReceived();
    const DigReceived<int32_t> n = trevanishCountReceived();
    std::printf("frame count %d (%u deliveries), controls count %d mode %#x (%u deliveries), "
                "fast raster %u deliveries\n",
                static_cast<int>(n.value), static_cast<unsigned>(n.deliveries), static_cast<int>(c.value.count),
                static_cast<unsigned>(c.value.mode), static_cast<unsigned>(c.deliveries),
                static_cast<unsigned>(zvhDsyInfoDeliveries()));
}

SHELL_FUNC(showTrevanishReceived);
