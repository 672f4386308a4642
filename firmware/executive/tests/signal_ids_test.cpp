// Every signal id against the catalogue's number: a typo would route a signal to a
// transition it does not belong to.
#include "executive/signal_ids.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Id {
    const char* name;
    int32_t id;
    int32_t catalogue;
};

TEST(SignalIds, EveryIdHasTheCatalogueNumberAndNoTwoShareOne)
{
    const Id ids[] = {
        {"systemInit", sig::systemInit, 12},
        {"systemHookup", sig::systemHookup, 13},
        {"systemStartup", sig::systemStartup, 14},
        {"phaseComplete", sig::phaseComplete, 15},
        {"changeNotify", sig::changeNotify, 9},
        {"dataElementSent", sig::dataElementSent, 10},
        {"endOfData", sig::endOfData, 11},
        {"die", sig::die, 1},
        {"stopped", sig::stopped, 2},
        {"executorDie", sig::executorDie, 3},
        {"executorBorn", sig::executorBorn, 5},
        {"updated", sig::updated, 6},
        {"updateSettings", sig::updateSettings, 7},
        {"setMathTarget", sig::setMathTarget, 119},
        {"setMathEnvironment", sig::setMathEnvironment, 120},
        {"startExecution", sig::startExecution, 121},
        {"setTransactionId", sig::setTransactionId, 122},
        {"upMapSetup", sig::upMapSetup, 123},
        {"targetAck", sig::targetAck, 124},
        {"envAck", sig::envAck, 125},
        {"startAck", sig::startAck, 126},
        {"ackTransactionId", sig::ackTransactionId, 127},
        {"executorFinished", sig::executorFinished, 131},
        {"upMapAck", sig::upMapAck, 132},
        {"registerWithActCoor", sig::registerWithActCoor, 40},
        {"actNet", sig::actNet, 41},
        {"netAct", sig::netAct, 42},
        {"execTimerTick", sig::execTimerTick, 43},
        {"execTimerRegister", sig::execTimerRegister, 44},
        {"execTimerUnregister", sig::execTimerUnregister, 45},
        {"execTimerAck", sig::execTimerAck, 46},
        {"execTimerUnregistered", sig::execTimerUnregistered, 47},
        {"ReqStaticWfms", sig::ReqStaticWfms, 48},
        {"ReqLiveWfms", sig::ReqLiveWfms, 49},
        {"dsyDIMDone", sig::dsyDIMDone, 50},
        {"dsyReadyForDIMStart", sig::dsyReadyForDIMStart, 51},
        {"zvhDsyAbort", sig::zvhDsyAbort, 52},
        {"zvhAcqAborted", sig::zvhAcqAborted, 53},
        {"dsy_modeChange", sig::dsy_modeChange, 54},
        {"acqPause", sig::acqPause, 56},
        {"acqHwShutDown", sig::acqHwShutDown, 57},
        {"acqRun", sig::acqRun, 58},
        {"PtAvail", sig::PtAvail, 59},
        {"zvhAcqAbort", sig::zvhAcqAbort, 60},
        {"zvhDsyAborted", sig::zvhDsyAborted, 61},
        {"inputAvailable", sig::inputAvailable, 62},
        {"MathMeasDoTimedOps", sig::MathMeasDoTimedOps, 118},
        {"CancelSetRead", sig::CancelSetRead, 17},
        {"CancelWrite", sig::CancelWrite, 18},
        {"CancelAllSetReads", sig::CancelAllSetReads, 19},
        {"CreateSlot", sig::CreateSlot, 20},
        {"DeleteSlot", sig::DeleteSlot, 21},
        {"KillSlots", sig::KillSlots, 22},
        {"ReadDone", sig::ReadDone, 24},
        {"ReadDoneList", sig::ReadDoneList, 25},
        {"Read", sig::Read, 27},
        {"RegisterReadAllBuffers", sig::RegisterReadAllBuffers, 28},
        {"UnregisterReadAllBuffers", sig::UnregisterReadAllBuffers, 29},
        {"Write", sig::Write, 33},
        {"WriteList", sig::WriteList, 34},
        {"WriteDone", sig::WriteDone, 36},
        {"WriteDoneList", sig::WriteDoneList, 37},
        {"UpdateTimestamp", sig::UpdateTimestamp, 39},
        {"AllSetReadsCancelled", sig::AllSetReadsCancelled, 16},
        {"SetReadCancelled", sig::SetReadCancelled, 23},
        {"ReadGrant", sig::ReadGrant, 26},
        {"SlotCreated", sig::SlotCreated, 30},
        {"SlotDeleted", sig::SlotDeleted, 31},
        {"SlotsKilled", sig::SlotsKilled, 32},
        {"WriteCancelled", sig::WriteCancelled, 35},
        {"WriteGrant", sig::WriteGrant, 38},
        {"CancelSet", sig::CancelSet, 65},
        {"deleteSlotProcess", sig::deleteSlotProcess, 66},
        {"KillSlot", sig::KillSlot, 67},
        {"WriteSlot", sig::WriteSlot, 68},
        {"CancelWriteSlot", sig::CancelWriteSlot, 69},
        {"WriteSlotDone", sig::WriteSlotDone, 70},
        {"CancelReadSlot", sig::CancelReadSlot, 71},
        {"cancelAllReadsSlot", sig::cancelAllReadsSlot, 72},
        {"CancelReadSetSlot", sig::CancelReadSetSlot, 73},
        {"ReadSlot", sig::ReadSlot, 74},
        {"ReadSlotDone", sig::ReadSlotDone, 75},
        {"SlotReadGrant", sig::SlotReadGrant, 76},
        {"SlotReadGrantCancel", sig::SlotReadGrantCancel, 77},
        {"SlotReadCancel", sig::SlotReadCancel, 78},
        {"writeMemoryPending", sig::writeMemoryPending, 79},
        {"timestampMemoryPending", sig::timestampMemoryPending, 80},
        {"writePendingCleared", sig::writePendingCleared, 81},
        {"BufferReleased", sig::BufferReleased, 82},
        {"slotProcessStarted", sig::slotProcessStarted, 83},
        {"slotProcessDeleted", sig::slotProcessDeleted, 84},
        {"SlotKilled", sig::SlotKilled, 85},
        {"ReadSlotCancelled", sig::ReadSlotCancelled, 86},
        {"pendingReadReturned", sig::pendingReadReturned, 87},
        {"SetCancelled", sig::SetCancelled, 88},
        {"registerReadAllBuffersSlot", sig::registerReadAllBuffersSlot, 89},
        {"unregisterReadAllBuffersSlot", sig::unregisterReadAllBuffersSlot, 90},
        {"StaticSlot", sig::StaticSlot, 91},
        {"UpdateTimestampSlot", sig::UpdateTimestampSlot, 92},
        {"isConsistentSetActiveCall", sig::isConsistentSetActiveCall, 93},
        {"isConsistentSetActiveReply", sig::isConsistentSetActiveReply, 94},
        {"deleteSlotPidsCall", sig::deleteSlotPidsCall, 95},
        {"deleteSlotPidsReply", sig::deleteSlotPidsReply, 96},
        {"removeConsistentSetCall", sig::removeConsistentSetCall, 97},
        {"removeConsistentSetReply", sig::removeConsistentSetReply, 98},
        {"checkSlotPidCall", sig::checkSlotPidCall, 99},
        {"checkSlotPidReply", sig::checkSlotPidReply, 100},
        {"periodTimer", sig::periodTimer, 64},
        {"memoryRetryTimer", sig::memoryRetryTimer, 101},
        {"killTimer", sig::killTimer, 104},
        {"simAcqTimer", sig::simAcqTimer, 107},
        {"previewTimer", sig::previewTimer, 108},
        {"bregsTimer", sig::bregsTimer, 110},
        {"rollCancelWriteTimer", sig::rollCancelWriteTimer, 111},
        {"immedReadTimeout", sig::immedReadTimeout, 130},
        {"wakeUpStopped", sig::wakeUpStopped, 8},
        {"execSetupDone", sig::execSetupDone, 63},
        {"readGrantQFlushEnd", sig::readGrantQFlushEnd, 102},
        {"remainingReadsFlush", sig::remainingReadsFlush, 103},
        {"srWfmChangesReady", sig::srWfmChangesReady, 113},
        {"dsyPrepped", sig::dsyPrepped, 114},
        {"dsyNextCycle", sig::dsyNextCycle, 115},
        {"dsyAbortFlushEnd", sig::dsyAbortFlushEnd, 117},
        {"timerFlushMarker", sig::timerFlushMarker, 128},
        {"awaitFirstRead", sig::awaitFirstRead, 129},
        {"executeWithoutRead", sig::executeWithoutRead, 133},
        {"diagsFinished", sig::diagsFinished, 112},
        // The run time's own.
        {"envStart", sig::envStart, 0},
        {"timerSet", sig::timerSet, 31992},
        {"timerRemoveAll", sig::timerRemoveAll, 31993},
        {"timerStillPending", sig::timerStillPending, 31994},
        {"timerReset", sig::timerReset, 31995},
        {"timerActive", sig::timerActive, 31996},
        {"timerListHead", sig::timerListHead, 31997},
        {"processStart", sig::processStart, 32000},
    };
    std::set<int32_t> seen;
    for (const Id& s : ids) {
        EXPECT_EQ(s.id, s.catalogue) << s.name;
        EXPECT_TRUE(seen.insert(s.id).second) << s.name << " shares id " << s.id;
    }
    EXPECT_EQ(seen.size(), 135u);
    for (int32_t unused : {4, 55, 105, 106, 109, 116}) EXPECT_EQ(seen.count(unused), 0u) << unused;
}

TEST(SignalIds, ParameterWordsHaveTheirCatalogueValues)
{
    const Id words[] = {
        {"NETMGR_ACQ", sig::NETMGR_ACQ, 0},
        {"NETMGR_DSY", sig::NETMGR_DSY, 1},
        {"NETMGR_MATH", sig::NETMGR_MATH, 2},
        {"NETMGR_UTIL", sig::NETMGR_UTIL, 3},
        {"DIAG_START", sig::DIAG_START, 0},
        {"DIAG_READY", sig::DIAG_READY, 1},
        {"DIAG_DONE", sig::DIAG_DONE, 2},
        {"EXEC_TIMER_FAST_LIST", sig::EXEC_TIMER_FAST_LIST, 1000},
        {"EXEC_TIMER_SLOW_LIST", sig::EXEC_TIMER_SLOW_LIST, 2000},
    };
    for (const Id& w : words) EXPECT_EQ(w.id, w.catalogue) << w.name;
}

}  // namespace
