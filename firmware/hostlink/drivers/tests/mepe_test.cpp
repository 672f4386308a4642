// The message exchange protocol: every transition row, reached through the signals
// that lead there, and what a device clear, a terminator outside a response and
// unknown signals do.
#include "hostlink/drivers/mepe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys_log.h"

namespace {

struct Row {
    const char* name;
    std::vector<int32_t> path;   // signals from MepeIDLE to the row's state and flags
    uint8_t inputAvailable;
    int32_t signal;
    Mepe_States state;
    Mepe_Errors error;
    uint8_t byteRequest;
};

// Ways into each state (and flag) the rows start from.
const std::vector<int32_t> kReadNoBrq = {MepeNEW_DATA};
const std::vector<int32_t> kReadNoBrqGetch = {MepeNEW_DATA, MepeGETCH_BLOCKED};
const std::vector<int32_t> kReadBrq = {MepeNEW_DATA, MepeBRQ};
const std::vector<int32_t> kSend = {MepeNEW_DATA, MepeBRQ, MepeVALID_QUERY};
const std::vector<int32_t> kQuery = {MepeNEW_DATA, MepeVALID_QUERY};
const std::vector<int32_t> kQueryGetch = {MepeNEW_DATA, MepeGETCH_BLOCKED, MepeVALID_QUERY};
const std::vector<int32_t> kQueryOverflow = {MepeNEW_DATA, MepeVALID_QUERY, MepeIB_OVERFLOW};
const std::vector<int32_t> kQueryRfBlocked = {MepeNEW_DATA, MepeVALID_QUERY, MepeRF_BLOCKED};
const std::vector<int32_t> kResponse = {MepeNEW_DATA, MepeVALID_QUERY, MepeEOM_PARSED};
const std::vector<int32_t> kDone = {MepeNEW_DATA, MepeVALID_QUERY, MepeEOM_PARSED, MepeRMT_SENT};
const std::vector<int32_t> kDeadlocked = {MepeNEW_DATA, MepeVALID_QUERY, MepeRF_BLOCKED,
                                          MepeIB_OVERFLOW};
const std::vector<int32_t> kDeadlockedBrq = {MepeNEW_DATA, MepeVALID_QUERY, MepeRF_BLOCKED,
                                             MepeIB_OVERFLOW, MepeBRQ};

const Row kRows[] = {
    {"idle, new data", {}, 0, MepeNEW_DATA, MepeREAD_NOBRQ, MepeNO_MEPE_ERROR, 0},
    {"idle, byte request", {}, 0, MepeBRQ, MepeDONE, MepeUNTERMINATED, 0},
    {"read, valid query", kReadNoBrq, 0, MepeVALID_QUERY, MepeQUERY, MepeNO_MEPE_ERROR, 0},
    {"read, end of message, no input", kReadNoBrq, 0, MepeEOM_PARSED, MepeIDLE, MepeNO_MEPE_ERROR, 0},
    {"read, end of message, input", kReadNoBrq, 1, MepeEOM_PARSED, MepeREAD_NOBRQ, MepeNO_MEPE_ERROR, 0},
    {"read, byte request, getch blocked", kReadNoBrqGetch, 0, MepeBRQ, MepeDONE, MepeUNTERMINATED, 0},
    {"read, byte request", kReadNoBrq, 0, MepeBRQ, MepeREAD_BRQ, MepeNO_MEPE_ERROR, 1},
    {"read brq, new data", kReadBrq, 0, MepeNEW_DATA, MepeDONE, MepeUNTERMINATED, 0},
    {"read brq, getch blocked", kReadBrq, 0, MepeGETCH_BLOCKED, MepeDONE, MepeUNTERMINATED, 0},
    {"read brq, valid query", kReadBrq, 0, MepeVALID_QUERY, MepeSEND, MepeNO_MEPE_ERROR, 1},
    {"send, new data", kSend, 0, MepeNEW_DATA, MepeREAD_NOBRQ, MepeINTERRUPTED, 0},
    {"send, getch blocked", kSend, 0, MepeGETCH_BLOCKED, MepeDONE, MepeUNTERMINATED, 0},
    {"send, end of message, input", kSend, 1, MepeEOM_PARSED, MepeREAD_NOBRQ, MepeINTERRUPTED, 0},
    {"send, end of message, no input", kSend, 0, MepeEOM_PARSED, MepeRESPONSE, MepeNO_MEPE_ERROR, 1},
    {"query, end of message, input", kQuery, 1, MepeEOM_PARSED, MepeREAD_NOBRQ, MepeINTERRUPTED, 0},
    {"query, end of message, no input", kQuery, 0, MepeEOM_PARSED, MepeRESPONSE, MepeNO_MEPE_ERROR, 0},
    {"query, rf blocked, overflow", kQueryOverflow, 0, MepeRF_BLOCKED, MepeDEADLOCKED, MepeDEADLOCK, 0},
    {"query, rf blocked alone", kQuery, 0, MepeRF_BLOCKED, MepeQUERY, MepeNO_MEPE_ERROR, 0},
    {"query, overflow, rf blocked", kQueryRfBlocked, 0, MepeIB_OVERFLOW, MepeDEADLOCKED, MepeDEADLOCK, 0},
    {"query, overflow alone", kQuery, 0, MepeIB_OVERFLOW, MepeQUERY, MepeNO_MEPE_ERROR, 0},
    {"query, byte request, getch blocked", kQueryGetch, 0, MepeBRQ, MepeDONE, MepeUNTERMINATED, 0},
    {"query, byte request", kQuery, 0, MepeBRQ, MepeSEND, MepeNO_MEPE_ERROR, 1},
    {"response, new data", kResponse, 0, MepeNEW_DATA, MepeREAD_NOBRQ, MepeINTERRUPTED, 0},
    {"response, terminator sent", kResponse, 0, MepeRMT_SENT, MepeDONE, MepeNO_MEPE_ERROR, 0},
    {"done, new data", kDone, 0, MepeNEW_DATA, MepeREAD_NOBRQ, MepeNO_MEPE_ERROR, 0},
    // Both buffers full with no read asked for is a deadlock in every state; with
    // a byte request the controller is reading, and the output drains.
    {"read, rf blocked, overflow", {MepeNEW_DATA, MepeIB_OVERFLOW}, 1, MepeRF_BLOCKED, MepeDEADLOCKED,
     MepeDEADLOCK, 0},
    {"done, overflow, rf blocked", {MepeNEW_DATA, MepeVALID_QUERY, MepeEOM_PARSED, MepeRMT_SENT, MepeRF_BLOCKED}, 1,
     MepeIB_OVERFLOW, MepeDEADLOCKED, MepeDEADLOCK, 0},
    {"read brq, both blocked", {MepeNEW_DATA, MepeBRQ, MepeIB_OVERFLOW}, 1, MepeRF_BLOCKED, MepeREAD_BRQ,
     MepeNO_MEPE_ERROR, 1},
    {"send, both blocked", {MepeNEW_DATA, MepeBRQ, MepeVALID_QUERY, MepeRF_BLOCKED}, 1, MepeIB_OVERFLOW, MepeSEND,
     MepeNO_MEPE_ERROR, 1},
    {"deadlocked, new data", kDeadlockedBrq, 0, MepeNEW_DATA, MepeDEADLOCKED, MepeNO_MEPE_ERROR, 0},
    {"deadlocked, end of message, input", kDeadlocked, 1, MepeEOM_PARSED, MepeREAD_NOBRQ, MepeNO_MEPE_ERROR, 0},
    {"deadlocked, end of message, brq", kDeadlockedBrq, 0, MepeEOM_PARSED, MepeDONE, MepeNO_MEPE_ERROR, 1},
    {"deadlocked, end of message", kDeadlocked, 0, MepeEOM_PARSED, MepeIDLE, MepeNO_MEPE_ERROR, 0},
};

TEST(Mepe, EveryTransitionRow)
{
    semInitForQueueCheckLogMsg();
    for (const Row& row : kRows) {
        Mepe mepe;
        for (int32_t s : row.path)
            mepe.MEPESignal(s);
        mepe.MEPESetInputAvail(row.inputAvailable);
        EXPECT_EQ(mepe.MEPESignal(row.signal), row.error) << row.name;
        Mepe::Snapshot after = mepe.snapshot();
        EXPECT_STREQ(mstates[after.state], mstates[row.state]) << row.name;
        EXPECT_EQ(after.byteRequest, row.byteRequest) << row.name;
    }
}

// Every state of the rows above, with the flags its path left.
const std::vector<int32_t>* const kPaths[] = {
    nullptr, &kReadNoBrq, &kReadNoBrqGetch, &kReadBrq, &kSend, &kQuery, &kQueryRfBlocked,
    &kResponse, &kDone, &kDeadlockedBrq};

bool same(const Mepe::Snapshot& a, const Mepe::Snapshot& b)
{
    return a.state == b.state && a.getchBlocked == b.getchBlocked &&
           a.byteRequest == b.byteRequest && a.inputAvailable == b.inputAvailable &&
           a.rfBlocked == b.rfBlocked && a.ibOverflow == b.ibOverflow;
}

TEST(Mepe, DeviceClearResetsEveryStateAndOtherSignalsLeaveStatesAlone)
{
    for (const auto* path : kPaths) {
        auto run = [&](Mepe& m) {
            if (path)
                for (int32_t s : *path)
                    m.MEPESignal(s);
            m.MEPESetInputAvail(1);
        };
        Mepe cleared;
        run(cleared);
        EXPECT_EQ(cleared.MEPESignal(MepeDEVCLR), MepeNO_MEPE_ERROR);
        EXPECT_TRUE(same(cleared.snapshot(), Mepe::Snapshot{MepeIDLE, 0, 0, 0, 0, 0}));

        Mepe m;
        run(m);
        Mepe::Snapshot before = m.snapshot();
        for (int32_t unknown : {9, 100, -1})
            EXPECT_EQ(m.MEPESignal(unknown), MepeNO_MEPE_ERROR);
        if (before.state != MepeRESPONSE) {
            EXPECT_EQ(m.MEPESignal(MepeRMT_SENT), MepeNO_MEPE_ERROR);
        }
        EXPECT_TRUE(same(m.snapshot(), before)) << mstates[before.state];
    }
}

TEST(Mepe, DeadlockIsLeftByTheEndOfTheMessage)
{
    Mepe mepe;
    for (int32_t s : kQuery)
        mepe.MEPESignal(s);
    EXPECT_EQ(mepe.MEPESignal(MepeRF_BLOCKED), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.snapshot().rfBlocked, 1);
    EXPECT_EQ(mepe.MEPESignal(MepeIB_OVERFLOW), MepeDEADLOCK);
    mepe.MEPESetInputAvail(0);
    EXPECT_EQ(mepe.MEPESignal(MepeEOM_PARSED), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.snapshot().state, MepeIDLE);
}

// A byte request while the device still reads a message, then more of it: the read
// is unterminated and the machine is in DONE, where the rest of the message's
// query is no valid query. Its answers still fill the output while the controller
// sends on, and that deadlock is found too.
TEST(Mepe, ADeadlockAfterAnUnterminatedReadInTheMessageIsFound)
{
    Mepe mepe;
    mepe.MEPESetInputAvail(1);
    EXPECT_EQ(mepe.MEPESignal(MepeNEW_DATA), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.MEPESignal(MepeBRQ), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.MEPESignal(MepeNEW_DATA), MepeUNTERMINATED);
    EXPECT_EQ(mepe.MEPESignal(MepeVALID_QUERY), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.snapshot().state, MepeDONE);
    EXPECT_EQ(mepe.MEPESignal(MepeRF_BLOCKED), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.MEPESignal(MepeNEW_DATA), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.snapshot().state, MepeREAD_NOBRQ);
    EXPECT_EQ(mepe.MEPESignal(MepeIB_OVERFLOW), MepeDEADLOCK);
    EXPECT_EQ(mepe.snapshot().state, MepeDEADLOCKED);
    mepe.MEPESetInputAvail(1);
    EXPECT_EQ(mepe.MEPESignal(MepeEOM_PARSED), MepeNO_MEPE_ERROR);
    EXPECT_EQ(mepe.snapshot().state, MepeREAD_NOBRQ);
}

}  // namespace
