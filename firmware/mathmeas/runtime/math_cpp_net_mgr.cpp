#include "mathmeas/runtime/math_cpp_net_mgr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "executive/src/rtl_signal_bridge.h"
#include "mapper/block_mapper_lists.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "platform/dl_lib.h"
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

// The block's hookup: a fresh receiving list, bound to the math area's mapper
// list, then the data items in the order of the catalogue.
void MathCppNetMgr::hookupCppNetMgr()
{
    new (&TheMathRtlDataList) NetMgrRtlDataList();
    CppNetMgr::hookupCppNetMgr(&TheMathMeasRtlDataList);
    setRtlDataList(&TheMathRtlDataList);
    addReceivers();
}

MathCppNetMgr::Use* MathCppNetMgr::useOf(uint32_t handle)
{
    for (Use& u : uses)
        if (u.program != nullptr && u.handle == handle)
            return &u;
    return nullptr;
}

MathCppNetMgr::Use* MathCppNetMgr::useOf(const MathMeas_RTL_Data* program)
{
    for (Use& u : uses)
        if (u.program != nullptr && u.program == program)
            return &u;
    return nullptr;
}

// A handle delivered again is the program adopted the first time.
MathMeas_RTL_Data* MathCppNetMgr::adopt(uint32_t handle)
{
    if (Use* u = useOf(handle))
        return u->program;
    MathMeas_RTL_Data* program = mathProgramAdopt(handle);
    if (program == nullptr)
        return nullptr;
    for (Use& u : uses)
        if (u.program == nullptr) {
            u = Use{handle, program, 0, 0};
            return program;
        }
    SYS_ASSERT(!"more programs than the math block can hold");
    return nullptr;
}

void MathCppNetMgr::releaseIfUnused(Use* use)
{
    if (use == nullptr || use->held > 0 || use->running > 0)
        return;
    mathProgramRelease(use->handle);
    *use = Use{};
}

void MathCppNetMgr::addExecutorHold(MathMeas_RTL_Data* program)
{
    if (Use* u = useOf(program))
        ++u->running;
}

void MathCppNetMgr::dropExecutorHold(MathMeas_RTL_Data* program)
{
    Use* u = useOf(program);
    if (u == nullptr) {
        delete program;   // never went through the handle table
        return;
    }
    if (u->running > 0)
        --u->running;
    releaseIfUnused(u);
}

void MathCppNetMgr::handleDataElementSent(int32_t identifier, int32_t size, void* data)
{
    TheMathRtlDataList.receiveData(identifier, size, data);
    if (identifier == 0) {   // a new transmission: nothing handed over yet
        for (MathMeas_RTL_Data*& d : delivered)
            d = nullptr;
        return;
    }
    const int32_t target = mathMeasTargetOfItem(identifier);
    if (target < 0)
        return;
    const auto* item = static_cast<const MathMeas_RTL_Data_Pointer*>(data);   // the mapper's record, locked
    const bool runs = item->activationFlag == 1;
    delivered[target] = runs ? programs[target] : nullptr;
    if (item->program == 0)
        return;
    MathMeas_RTL_Data* program = adopt(item->program);
    if (program == nullptr)
        return;   // gone since it was stored: the target keeps what it has
    delivered[target] = program;
    if (!runs || item->program == held[target])
        return;
    Use* previous = held[target] != 0 ? useOf(held[target]) : nullptr;
    ++useOf(item->program)->held;
    held[target] = item->program;
    programs[target] = program;
    if (previous != nullptr) {
        --previous->held;
        releaseIfUnused(previous);
    }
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
    SYMTAB_ID rtlDll = dlopen("Rtl_Dll", _Vx_usr_arg_t{0});
    SYS_ASSERT(rtlDll != nullptr);
    dlAdd(rtlDll, "sendSdlSignalMathMeasDoTimedOps", reinterpret_cast<void*>(&sendSdlSignalMathMeasDoTimedOps));
    new (&TheMathCppNetMgr) MathCppNetMgr();
    TheMathCppNetMgr.initCppNetMgr(processId);
    new (&TheMathRtlDataList) NetMgrRtlDataList();
    TheMathCppNetMgr.setRtlDataList(&TheMathRtlDataList);
    return &TheMathCppNetMgr;
}

void mathCppNetMgrHookup() { TheMathCppNetMgr.hookupCppNetMgr(); }

void mathCppNetMgrStartup() {}
