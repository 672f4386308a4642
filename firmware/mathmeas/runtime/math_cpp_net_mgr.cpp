#include "mathmeas/runtime/math_cpp_net_mgr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "mapper/block_mapper_lists.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "platform/sys_assert.h"

MathCppNetMgr& TheMathCppNetMgr = *new MathCppNetMgr();
NetMgrRtlDataList& TheMathRtlDataList = *new NetMgrRtlDataList();

namespace {

struct ItemRange {
    int32_t first;
    int32_t count;
    int32_t size;
};

constexpr ItemRange kCatalogue[] = {
    {MATHMEAS_MATH_CODE_ITEM, 4, sizeof(MathMeas_RTL_Data_Pointer)},
    {MATHMEAS_MEAS_CODE_ITEM, MATHMEAS_MEAS_SLOTS, sizeof(MathMeas_RTL_Data_Pointer)},
    {MATHMEAS_HISTO_CODE_ITEM, 1, sizeof(MathMeas_RTL_Data_Pointer)},
    {MATHMEAS_KILL_ITEM, 1, sizeof(MathMeas_RTL_KillRequests)},
    {MATHMEAS_UPMAP_ITEM, 1, sizeof(MathMeas_RTL_UpMapRequests)},
    {MATHMEAS_ENVIRONMENT_ITEM, 1, sizeof(MathMeas_RTL_Environment)},
    {MATHMEAS_MATH_ENVIRONMENT_ITEM, 1, sizeof(MathMeas_RTL_MathEnvironment)},
    {MATHMEAS_MEAS_ENVIRONMENT_ITEM, 1, sizeof(MathMeas_RTL_MeasEnvironment)},
    {MATHMEAS_HISTO_ENVIRONMENT_ITEM, 1, sizeof(MathMeas_RTL_HistogramEnvironment)},
    {MATHMEAS_MATH_SPECIFIC_ITEM, 4, sizeof(MathMeas_RTL_MathSpecificEnvironment)},
    {MATHMEAS_MEAS_SPECIFIC_ITEM, MATHMEAS_MEAS_SLOTS, sizeof(MathMeas_RTL_MeasSpecificEnvironment)},
};
constexpr int32_t kItems = 33;

struct Received {
    int32_t id;
    void* record;
};
Received received[kItems] = {};

// Records are kept across inits: a second init only zeroes them again.
void addReceivers()
{
    int32_t n = 0;
    for (const ItemRange& r : kCatalogue)
        for (int32_t id = r.first; id < r.first + r.count; ++id, ++n) {
            Received& slot = received[n];
            if (slot.record == nullptr)
                slot.record = std::malloc(static_cast<size_t>(r.size));
            SYS_ASSERT(slot.record != nullptr);
            slot.id = id;
            std::memset(slot.record, 0, static_cast<size_t>(r.size));
            TheMathRtlDataList.addRtlData(*new NetMgrRtlData(id, slot.record, r.size));
        }
}

}  // namespace

int32_t mathMeasTargetOfItem(int32_t identifier)
{
    if (identifier >= MATHMEAS_MATH_CODE_ITEM && identifier < MATHMEAS_MATH_CODE_ITEM + 4)
        return identifier - MATHMEAS_MATH_CODE_ITEM;
    if (identifier >= MATHMEAS_MEAS_CODE_ITEM && identifier < MATHMEAS_MEAS_CODE_ITEM + MATHMEAS_MEAS_SLOTS)
        return 4 + identifier - MATHMEAS_MEAS_CODE_ITEM;
    return identifier == MATHMEAS_HISTO_CODE_ITEM ? MATHMEAS_HISTO_TARGET : -1;
}

int32_t mathMeasTargetOfSlot(uint32_t slot)
{
    if (slot >= 5 && slot <= 8)
        return static_cast<int32_t>(slot - 5);
    if (slot >= 13 && slot <= 21)
        return static_cast<int32_t>(4 + slot - 13);
    return slot == 22 ? MATHMEAS_HISTO_TARGET : -1;
}

MathCppNetMgr::~MathCppNetMgr() = default;

void MathCppNetMgr::hookupCppNetMgr()
{
    CppNetMgr::hookupCppNetMgr(&TheMathMeasRtlDataList);
    setRtlDataList(&TheMathRtlDataList);
}

void MathCppNetMgr::handleDataElementSent(int32_t identifier, int32_t size, void* data)
{
    TheMathRtlDataList.receiveData(identifier, size, data);
    const int32_t target = mathMeasTargetOfItem(identifier);
    if (target < 0)
        return;
    const auto* item = static_cast<const MathMeas_RTL_Data_Pointer*>(data);   // the mapper's record, locked
    if (item->activationFlag != 1 || item->program == 0 || item->program == held[target])
        return;
    MathMeas_RTL_Data* program = mathProgramAdopt(item->program);
    if (program == nullptr)
        return;   // gone since it was stored: the target keeps what it runs
    if (held[target] != 0)
        mathProgramRelease(held[target]);
    held[target] = item->program;
    programs[target] = program;
}

void* mathReceivedRecord(int32_t identifier)
{
    for (const Received& r : received)
        if (r.id == identifier && r.record != nullptr)
            return r.record;
    return nullptr;
}

MathCppNetMgr* mathCppNetMgrInit(void* processId)
{
    new (&TheMathCppNetMgr) MathCppNetMgr();
    TheMathCppNetMgr.initCppNetMgr(processId);
    new (&TheMathRtlDataList) NetMgrRtlDataList();
    TheMathCppNetMgr.setRtlDataList(&TheMathRtlDataList);
    addReceivers();
    return &TheMathCppNetMgr;
}

void mathCppNetMgrHookup() { TheMathCppNetMgr.hookupCppNetMgr(); }
