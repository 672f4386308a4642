// The math block's side of the bridge to TheMathMeasRtlDataList: a receiving
// copy of every item, and the hand-over of programs. A program item that comes
// with a handle gives the block that program while the mapper list is still
// locked, so no mapping run can see the handle as undelivered after the
// handshake zeroed the item's word.
//
// A delivered program has one owner from then on, the block, which keeps it while
// either of two holds lasts: it is its target's program (the newest delivered
// with flag 1, kept across a deactivation for the next activation), or an
// executor runs it (from mathProgramGivenToExecutor until deleteRTLData, which the
// net manager calls once the executor has stopped). A newer program for a target
// thus never destroys the one an executor still runs.
#pragma once
#include <cstdint>

#include "mapper/cpp_net_mgr.h"
#include "mathmeas/runtime/mathmeas_rtl_records.h"

class MathMeas_RTL_Data;

// Targets of the block: maths 0-3, measurement slots 0-8 (4-12), histogram (13).
constexpr int32_t MATHMEAS_TARGETS = 14;
constexpr int32_t MATHMEAS_HISTO_TARGET = 13;

// The target of a program item, or -1.
int32_t mathMeasTargetOfItem(int32_t identifier);
// The target of a slot identifier (5-8 maths, 13-21 measurement slots, 22 the
// histogram), or -1.
int32_t mathMeasTargetOfSlot(uint32_t slot);

class MathCppNetMgr : public CppNetMgr {
public:
    ~MathCppNetMgr() override;
    using CppNetMgr::hookupCppNetMgr;
    // Binds TheMathMeasRtlDataList and the receiving list again.
    void hookupCppNetMgr();
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override;

    // The program the block holds for a target (its handle, 0 for none).
    uint32_t heldHandle(int32_t target) const { return held[target]; }
    MathMeas_RTL_Data* heldProgram(int32_t target) const { return programs[target]; }
    // What the target's item handed over in the transaction being received: the
    // program it delivered, or with flag 1 and no new program the held one.
    MathMeas_RTL_Data* deliveredProgram(int32_t target) const { return delivered[target]; }

    // The two holds (see above); a program the block did not adopt is destroyed
    // by dropExecutorHold directly.
    void addExecutorHold(MathMeas_RTL_Data* program);
    void dropExecutorHold(MathMeas_RTL_Data* program);

private:
    struct Use {
        uint32_t handle;
        MathMeas_RTL_Data* program;
        int32_t held;       // targets whose program it is
        int32_t running;    // executors that run it
    };
    static constexpr int32_t kUses = 2 * MATHMEAS_TARGETS + 4;

    Use* useOf(uint32_t handle);
    Use* useOf(const MathMeas_RTL_Data* program);
    MathMeas_RTL_Data* adopt(uint32_t handle);
    void releaseIfUnused(Use* use);

    uint32_t held[MATHMEAS_TARGETS] = {};
    MathMeas_RTL_Data* programs[MATHMEAS_TARGETS] = {};
    MathMeas_RTL_Data* delivered[MATHMEAS_TARGETS] = {};
    Use uses[kUses] = {};
};

// Never destroyed; the block's init constructs them again in place.
extern MathCppNetMgr& TheMathCppNetMgr;
extern NetMgrRtlDataList& TheMathRtlDataList;

// The block's init: the receiving list with a zeroed record per item; the
// timed-operations sender entered in "Rtl_Dll" (asserts when the start-up has not
// made the table).
MathCppNetMgr* mathCppNetMgrInit(void* processId);
void mathCppNetMgrHookup();
void mathCppNetMgrStartup();
// The received copy of an item (null for an identifier the list does not carry).
void* mathReceivedRecord(int32_t identifier);
